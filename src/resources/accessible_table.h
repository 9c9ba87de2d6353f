#pragma once
// What a screen reader says of the panes and controls that show no name of
// their own: a name, and a description of what the pane shows.
#include <QString>

enum EAccessibleItem : int {
    ACC_SOURCE_VIEW,
    ACC_COMPRESSED_VIEW,
    ACC_SOURCE_ZOOM,
    ACC_COMPRESSED_ZOOM,
    ACC_QUALITY_EDIT,
    ACC_QUALITY_SCROLL,
    ACC_SAMPLING_COMBO,
    ACC_SCORE_PANE,
    ACC_SIZE_PLOT,
    ACC_OUTPUT_SIZE_COMBO,
    ACC_OUTPUT_ASPECT_LINK,
    ACC_BATCH_INPUTS,
    ACC_BATCH_REPORT,
    ACC_BATCH_TOTAL_BAR,
    ACC_BATCH_FILE_BAR,
    ACC_ITEM_COUNT
};

QString AccessibleName(EAccessibleItem eItem);
QString AccessibleDescription(EAccessibleItem eItem);

// Gives a widget both; a template, so the core needs no widgets.
template <class TWidget>
void SetAccessibleTexts(TWidget* pWidget, EAccessibleItem eItem)
{
    pWidget->setAccessibleName(AccessibleName(eItem));
    pWidget->setAccessibleDescription(AccessibleDescription(eItem));
}
