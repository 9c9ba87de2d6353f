/*
 * Keeps the button order of two toolbars in constant arrays and hands them out as spans, so a
 * caller copies nothing and the data lasts as long as the program.
 */
#include "resources/toolbar_table.h"

#include "resources/command_ids.h"

namespace {

const UINT kMainToolBar[] = {
    ID_FILE_OPEN,  // with the drop-down of recent folders
    ID_FILE_SAVE_AS,
    ID_SEPARATOR,
    ID_EDIT_COPY,
    ID_EDIT_PASTE,
    ID_SEPARATOR,
    ID_VIEW_ZOOM,
    ID_VIEW_SOURCE,
    ID_SEPARATOR,
    ID_OPTION_PROGRESSIVE,
    ID_OPTION_GRAYSCALE,
};

// Starts with a separator because these buttons follow the last one of the main toolbar.
const UINT kExtraToolBar[] = {
    ID_SEPARATOR,
    ID_VIEW_DIFFERENCE,
    ID_VIEW_SPLIT_COMPARE,
    ID_TOOL_SIZE_CURVE,
    ID_OPTION_OPTIMIZE_CODING,
    ID_FILE_BATCH,
};

}  // namespace

std::span<const UINT> LoadToolBarResource(UINT nId)
{
    if (nId == IDR_TOOLBAR_MAINFRAME)
        return kMainToolBar;
    if (nId == IDR_TOOLBAR_EXTRA)
        return kExtraToolBar;
    return {};
}
