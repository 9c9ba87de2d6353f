/*
 * Offers the output size as a preset list or typed text and hands a new, readable choice to a
 * callback. A list activation and Return in the field both lead to ApplyText, which turns a preset
 * label into its stored text, parses it and passes the result to Choose. m_size holds the last
 * size shown, so that a refused entry can be replaced by it and a repeated choice recognised. It
 * changes in ShowSize, which does not run the callback.
 */
#include "frame/size_bar.h"

#include "codec/jpeg_params.h"
#include "platform/message_box.h"
#include "resources/accessible_table.h"
#include "resources/command_table.h"
#include "resources/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The list: 元のサイズ, then the long-edge presets; a typed choice stands in
// the field only.
QString presetText(const OutputSize& size)
{
    if (size.IsOriginal())
        return LoadStringId(IDS_OUTPUT_ORIGINAL);
    return LoadStringId(IDS_OUTPUT_LONG_EDGE).arg(size.m_nWidth);
}

}  // namespace

CSizeBar::CSizeBar(std::function<void(const OutputSize&)> chosen, QWidget* pParent)
    : QToolBar(pParent),
      m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("sizebar"));
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    toggleViewAction()->setVisible(false);

    auto* pLabel = new QLabel(LoadStringId(IDS_OUTPUT_SIZE_LABEL), this);
    addWidget(pLabel);
    m_pCombo = new QComboBox(this);
    m_pCombo->setEditable(true);
    // Otherwise Return would add the typed text to the list as an item that carries no data.
    m_pCombo->setInsertPolicy(QComboBox::NoInsert);
    m_pCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // An item's data is its FormatOutputSize text: ShowSize searches for it and ApplyText parses
    // it, so the label can be worded freely.
    m_pCombo->addItem(presetText(OutputSize::Original()), FormatOutputSize(OutputSize::Original()));
    for (int32_t nEdge : kLongEdgePresets)
        m_pCombo->addItem(presetText(OutputSize::LongEdge(nEdge)), FormatOutputSize(OutputSize::LongEdge(nEdge)));
    m_pCombo->setStatusTip(CommandPrompt(IDC_OUTPUT_SIZE_COMBO));
    m_pCombo->setToolTip(CommandToolTip(IDC_OUTPUT_SIZE_COMBO));
    SetAccessibleTexts(m_pCombo, ACC_OUTPUT_SIZE_COMBO);
    pLabel->setBuddy(m_pCombo);
    addWidget(m_pCombo);

    m_pAspectLink = new QCheckBox(LoadStringId(IDS_OUTPUT_ASPECT_LINK), this);
    m_pAspectLink->setChecked(true);
    m_pAspectLink->setStatusTip(CommandPrompt(IDC_OUTPUT_ASPECT_LINK));
    m_pAspectLink->setToolTip(CommandToolTip(IDC_OUTPUT_ASPECT_LINK));
    SetAccessibleTexts(m_pAspectLink, ACC_OUTPUT_ASPECT_LINK);
    addWidget(m_pAspectLink);

    connect(m_pCombo, &QComboBox::activated, this, &CSizeBar::OnActivated);
    connect(m_pCombo->lineEdit(), &QLineEdit::returnPressed, this, [this] { ApplyText(m_pCombo->currentText()); });
    ShowSize(m_size);
}

void CSizeBar::ShowSize(const OutputSize& size)
{
    m_size = size;
    const QSignalBlocker block(m_pCombo);
    const int nIndex = m_pCombo->findData(FormatOutputSize(size));
    if (nIndex >= 0 && (size.IsOriginal() || size.m_nKind == OUTPUT_LONG_EDGE)) {
        m_pCombo->setCurrentIndex(nIndex);
    } else {
        // Clearing the index also empties the field, so the text has to be set afterwards.
        m_pCombo->setCurrentIndex(-1);
        m_pCombo->setEditText(FormatOutputSize(size));
    }
}

void CSizeBar::FocusSize()
{
    m_pCombo->setFocus(Qt::ShortcutFocusReason);
    m_pCombo->lineEdit()->selectAll();
}

void CSizeBar::OnActivated(int nIndex)
{
    if (nIndex < 0)
        return;
    // A preset's own text reads as its data; a typed one as itself.
    if (m_pCombo->itemText(nIndex) == m_pCombo->currentText())
        ApplyText(m_pCombo->itemData(nIndex).toString());
}

// With the aspect link checked, a width of 800 and a height of 600 go on as 800 and 0; unchecked,
// both stay. A height without a width is kept either way.
bool CSizeBar::ApplyText(const QString& strText)
{
    // A preset's label, typed or left in the field, means the preset.
    QString strChoice = strText.trimmed();
    // The match is exact and case-sensitive; any other text goes to the parser trimmed.
    const int nPreset = m_pCombo->findText(strChoice);
    if (nPreset >= 0)
        strChoice = m_pCombo->itemData(nPreset).toString();
    EOutputSizeError eError = EOutputSizeError::None;
    std::optional<OutputSize> size = ParseOutputSize(strChoice, &eError);
    if (!size) {
        switch (eError) {
        case EOutputSizeError::Range:
            VlmMessageBox(LoadStringId(IDS_PARSE_INT_RANGE).arg(1).arg(kMaxJpegSide), MB_OK | MB_ICONEXCLAMATION);
            break;
        case EOutputSizeError::Percent:
            VlmMessageBox(LoadStringId(IDS_PARSE_INT_RANGE).arg(1).arg(100), MB_OK | MB_ICONEXCLAMATION);
            break;
        default:
            VlmMessageBox(IDS_OUTPUT_SIZE_SYNTAX, MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        // The field is restored first, so that FocusSize selects the restored text and typing
        // replaces it.
        ShowSize(m_size);
        FocusSize();
        return false;
    }
    // With the aspect kept, the width decides (or the height, given alone).
    if (size->m_nKind == OUTPUT_EXACT && m_pAspectLink->isChecked() && size->m_nWidth > 0)
        size->m_nHeight = 0;
    Choose(*size);
    return true;
}

void CSizeBar::Choose(const OutputSize& size)
{
    // The list also reports the preset its field shows again after a refusal.
    const bool bNew = size != m_size;
    // Comes after the comparison because it overwrites m_size, and before the callback, which then
    // finds the new size in GetSize.
    ShowSize(size);
    if (bNew && m_chosen)
        m_chosen(size);
}
