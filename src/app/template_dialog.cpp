/*
 * Builds a dialog from a template and gives access to its controls by ID. The constructor loads
 * the template, turns its dialog units into pixels with the dialog font, and has CreateItem make
 * one child widget per item in template order; that order also decides radio groups, label buddies
 * and which edit an up-down control belongs to. Widgets are kept by ID in m_items, through which
 * text, check state and enabling are read and set. The Read functions parse an edit's text
 * strictly and report a bad entry through FailOn, which returns the user to the control. Dropped
 * files are reduced to one local path for OnDropFile.
 */
#include "app/template_dialog.h"

#include "app/up_down_ctrl.h"
#include "platform/message_box.h"
#include "platform/mul_div.h"
#include "resources/command_table.h"
#include "resources/dialog_table.h"
#include "resources/string_table.h"
#include "resources/translation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <cstring>

QFont DialogFont()
{
    // Looked up on the first call and kept for the run. With no Japanese font installed the name
    // is empty and QFont's default family stays.
    static const QString strFamily = [] {
        const QString strPreferred = QStringLiteral("IPAPGothic");
        const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
        if (families.contains(strPreferred))
            return strPreferred;
        for (const QString& strName : families) {
            if (strName.contains(QLatin1String("Gothic"), Qt::CaseInsensitive) ||
                strName.contains(QStringLiteral("ゴシック")))
                return strName;
        }
        return families.value(0);
    }();
    QFont font;
    if (!strFamily.isEmpty())
        font.setFamily(strFamily);
    font.setPointSize(9);
    return font;
}

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    // Averaged over the 52 Latin letters, rounded, as dialog base units are.
    const int nWidth = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average letter width, so adding 1 before halving rounds it:
    // 364 pixels give 14, then 7; 390 give 15, then 8.
    m_nBaseX = (nWidth / 26 + 1) / 2;
    m_nBaseY = fm.height();
}

// Four horizontal units make one average letter width, so X(4) is m_nBaseX.
int CDialogUnits::X(int n) const
{
    return MulDiv(n, m_nBaseX, 4);
}

// Eight vertical units make one font height, which is why an item 8 units high holds a single line
// of text.
int CDialogUnits::Y(int n) const
{
    return MulDiv(n, m_nBaseY, 8);
}

namespace {

// Digits after blanks and an optional sign, then blanks only; the magnitude
// and whether it was negative. False beyond nLimit.
bool parseMagnitude(const QString& strText, bool bAllowMinus, uint64_t nLimit, uint64_t& nMagnitude, bool& bNegative)
{
    auto isBlank = [](QChar ch) { return ch == QLatin1Char(' ') || ch == QLatin1Char('\t'); };
    qsizetype nBegin = 0;
    qsizetype nEnd = strText.size();
    while (nBegin < nEnd && isBlank(strText[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && isBlank(strText[nEnd - 1]))
        --nEnd;
    bNegative = false;
    if (nBegin < nEnd && (strText[nBegin] == QLatin1Char('+') || strText[nBegin] == QLatin1Char('-'))) {
        bNegative = strText[nBegin] == QLatin1Char('-');
        if (bNegative && !bAllowMinus)
            return false;
        ++nBegin;
    }
    // Blank text and a lone sign end here, so an empty edit is an error and not 0.
    if (nBegin == nEnd)
        return false;
    nMagnitude = 0;
    for (qsizetype i = nBegin; i < nEnd; ++i) {
        const char16_t ch = strText[i].unicode();
        if (ch < u'0' || ch > u'9')
            return false;
        nMagnitude = nMagnitude * 10 + uint64_t(ch - u'0');
        // Checked after each digit, so the value before the next multiplication is at most nLimit.
        // With the 32-bit limits the callers pass, the 64-bit product cannot overflow however many
        // digits are typed.
        if (nMagnitude > nLimit)
            return false;
    }
    return true;
}

}  // namespace

bool ParseDialogInt(const QString& strText, int32_t& nValue)
{
    uint64_t nMagnitude = 0;
    bool bNegative = false;
    // The limit is one above INT32_MAX because the magnitude of INT32_MIN is 2147483648.
    // "-2147483648" is therefore accepted, while the same digits without the minus are refused by
    // the next test.
    if (!parseMagnitude(strText, true, uint64_t(INT32_MAX) + 1, nMagnitude, bNegative))
        return false;
    if (!bNegative && nMagnitude > uint64_t(INT32_MAX))
        return false;
    // Negated in 64 bits, since 2147483648 has no positive int32_t form. nValue is written only on
    // success.
    nValue = bNegative ? int32_t(-int64_t(nMagnitude)) : int32_t(nMagnitude);
    return true;
}

bool ParseDialogUInt(const QString& strText, uint32_t& nValue)
{
    uint64_t nMagnitude = 0;
    bool bNegative = false;
    // A minus sign is refused even before zero, so "-0" fails here although ParseDialogInt takes
    // it as 0; "+5" passes in both.
    if (!parseMagnitude(strText, false, UINT32_MAX, nMagnitude, bNegative))
        return false;
    nValue = uint32_t(nMagnitude);
    return true;
}

namespace {

// Only the first local file counts; further files and non-local URLs are passed over. Empty text
// means there is nothing to open.
QString firstDroppedFile(const QMimeData* pData)
{
    for (const QUrl& url : pData->urls()) {
        if (url.isLocalFile())
            return QDir::toNativeSeparators(url.toLocalFile());
    }
    return QString();
}

}  // namespace

CTemplateDialog::CTemplateDialog(int nIDD, QWidget* pParent) : QDialog(pParent)
{
    const DlgTemplate* pTemplate = LoadDialogTemplate(nIDD);
    if (!pTemplate)
        return;
    setWindowTitle(TranslatedText(kDialogContext, pTemplate->pszCaption, nIDD));
    const QFont font = DialogFont();
    // Set before any control exists, so that the children inherit it and CreateItem measures
    // translated texts in the font they are shown in.
    setFont(font);
    const CDialogUnits units(font);
    setFixedSize(units.X(pTemplate->cx), units.Y(pTemplate->cy));
    int nRight = width();  // a control widened past the edge widens the dialog

    QWidget* pPrevious = nullptr;
    QButtonGroup* pRadios = nullptr;
    QLabel* pPendingBuddy = nullptr;  // a label whose mnemonic focuses the next control
    for (const DlgItem& item : pTemplate->items) {
        QWidget* pWidget = CreateItem(nIDD, item, units, pPrevious);
        // Keeping the template's margin to the right of a widened control.
        if (pWidget->width() > units.Rect(item.x, item.y, item.cx, item.cy).width()) {
            // The margin comes from the template: in a dialog 200 units wide, an item at 100 with
            // width 60 keeps 40 units to its right.
            const int nMargin = units.X(qMax(0, pTemplate->cx - item.x - item.cx));
            nRight = qMax(nRight, pWidget->x() + pWidget->width() + nMargin);
        }
        // Radio buttons that follow each other directly share one exclusive group, with their IDs
        // as button IDs. An item of another kind between them, even a label, starts a new group.
        if (item.eKind == DLG_RADIO) {
            if (!pRadios)
                pRadios = new QButtonGroup(this);
            pRadios->addButton(static_cast<QRadioButton*>(pWidget), item.nID);
        } else {
            pRadios = nullptr;
        }
        // The label waits past items that take no focus, such as lines and group boxes. A second
        // label with a mnemonic before the next control takes the first one's place.
        if (pPendingBuddy && pWidget->focusPolicy() != Qt::NoFocus) {
            pPendingBuddy->setBuddy(pWidget);
            pPendingBuddy = nullptr;
        }
        if (item.eKind == DLG_LABEL && item.pszText && std::strchr(item.pszText, '&'))
            pPendingBuddy = static_cast<QLabel*>(pWidget);
        // IDC_STATIC marks items that are not addressed by ID, so they are left out of the map.
        if (item.nID != IDC_STATIC)
            m_items.insert(item.nID, pWidget);
        pPrevious = pWidget;
    }
    setFixedWidth(nRight);
    // The lambda calls the virtual OnOK, so a derived dialog can read its controls before closing.
    // Cancel goes straight to reject.
    if (auto* pOk = Item<QPushButton>(IDC_OK))
        connect(pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* pCancel = Item<QPushButton>(IDC_CANCEL))
        connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

int textWidth(const QWidget* pWidget, const CDialogUnits& units)
{
    // A push button's size hint has a style's least width, wider than the
    // template's small buttons: the text with the template's usual padding.
    if (const auto* pButton = qobject_cast<const QPushButton*>(pWidget))
        return pButton->fontMetrics().horizontalAdvance(AccessibleMenuText(pButton->text())) + units.X(10);
    return pWidget->sizeHint().width();
}

}  // namespace

// Makes the widget for one template item as a child of the dialog, which owns it. pPrevious is the
// widget made just before; it matters only to an up-down control, whose edit must come directly
// ahead of it in the template.
QWidget* CTemplateDialog::CreateItem(int nIDD, const DlgItem& item, const CDialogUnits& units, QWidget* pPrevious)
{
    const QString strText = TranslatedText(kDialogContext, item.pszText, unsigned(nIDD));
    const QRect rc = units.Rect(item.x, item.y, item.cx, item.cy);
    QWidget* pWidget = nullptr;
    switch (item.eKind) {
    case DLG_LABEL: {
        auto* pLabel = new QLabel(strText, this);
        // Names from outside are shown as they are, never as markup.
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Labels higher than one line wrap, and for that reason are also exempt from the widening
        // at the end.
        pLabel->setWordWrap(item.cy > 8);
        pWidget = pLabel;
        break;
    }
    case DLG_LINE: {
        auto* pLine = new QFrame(this);
        pLine->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        pWidget = pLine;
        break;
    }
    case DLG_EDIT:
    case DLG_EDIT_RIGHT: {
        auto* pEdit = new QLineEdit(this);
        if (item.eKind == DLG_EDIT_RIGHT)
            pEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pWidget = pEdit;
        break;
    }
    case DLG_UPDOWN:
        pWidget = new CUpDownCtrl(qobject_cast<QLineEdit*>(pPrevious), this);
        pWidget->setObjectName(strText);
        break;
    case DLG_DROPLIST: {
        auto* pCombo = new QComboBox(this);
        // The template height covers the opened list: one 8-unit row goes to the closed field and
        // the rest are visible entries, so a height of 80 shows 9. At least one is kept.
        pCombo->setMaxVisibleItems(qMax(1, item.cy / 8 - 1));
        // The closed list takes the height its font needs.
        pCombo->setGeometry(rc.x(), rc.y(), rc.width(), pCombo->sizeHint().height());
        // Returns early because the common setGeometry below would stretch the closed box to the
        // full template height.
        return pCombo;
    }
    case DLG_LISTBOX:
        pWidget = new QListWidget(this);
        break;
    case DLG_CHECK:
        pWidget = new QCheckBox(strText, this);
        break;
    case DLG_RADIO:
        pWidget = new QRadioButton(strText, this);
        break;
    case DLG_GROUP:
        pWidget = new QGroupBox(strText, this);
        pWidget->setFocusPolicy(Qt::NoFocus);
        break;
    case DLG_BUTTON:
    case DLG_DEFBUTTON: {
        auto* pButton = new QPushButton(strText, this);
        // Qt makes push buttons in a dialog auto-default, so Enter would press whichever has the
        // focus. Turned off, Enter stays with the template's default button.
        pButton->setAutoDefault(false);
        pButton->setDefault(item.eKind == DLG_DEFBUTTON);
        pWidget = pButton;
        break;
    }
    }
    pWidget->setGeometry(rc);
    // A translation may be longer than the Japanese text the template was
    // laid out for: its control grows to the right, never shrinks. The
    // Japanese texts keep the template's sizes exactly.
    if (strText != QString::fromUtf8(item.pszText) && item.eKind != DLG_UPDOWN &&
        !(item.eKind == DLG_LABEL && item.cy > 8))
        pWidget->resize(qMax(rc.width(), textWidth(pWidget, units)), rc.height());
    return pWidget;
}

// Covers edits, labels and buttons, including check boxes and radio buttons. For another kind of
// control or an unknown ID the text is empty. A button's text still contains its mnemonic
// ampersand.
QString CTemplateDialog::GetDlgItemText(int nID) const
{
    QWidget* pWidget = GetDlgItem(nID);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        return pEdit->text();
    if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        return pLabel->text();
    if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        return pButton->text();
    return QString();
}

void CTemplateDialog::SetDlgItemText(int nID, const QString& strText)
{
    QWidget* pWidget = GetDlgItem(nID);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        pEdit->setText(strText);
    else if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        pLabel->setText(strText);
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        pButton->setText(strText);
}

bool CTemplateDialog::IsDlgButtonChecked(int nID) const
{
    const auto* pButton = Item<QAbstractButton>(nID);
    return pButton && pButton->isChecked();
}

// Checking a radio button clears the others in its group. Qt ignores unchecking the selected one,
// so a selection is changed by checking another button.
void CTemplateDialog::CheckDlgButton(int nID, bool bCheck)
{
    if (auto* pButton = Item<QAbstractButton>(nID))
        pButton->setChecked(bCheck);
}

void CTemplateDialog::EnableDlgItem(int nID, bool bEnable)
{
    if (QWidget* pWidget = GetDlgItem(nID))
        pWidget->setEnabled(bEnable);
}

// An ID without a control reads as empty text and so fails like a bad entry. On failure nValue
// keeps its old value.
bool CTemplateDialog::ReadInt(int nID, int32_t& nValue)
{
    if (ParseDialogInt(GetDlgItemText(nID), nValue))
        return true;
    FailOn(nID, LoadStringId(IDS_PARSE_INT));
    return false;
}

bool CTemplateDialog::ReadIntRange(int nID, int32_t& nValue, int nMin, int nMax)
{
    if (!ReadInt(nID, nValue))
        return false;
    // Both ends are allowed. ReadInt has already stored the number, so after a range failure
    // nValue holds the rejected value; use it only when the result is true.
    if (nValue >= nMin && nValue <= nMax)
        return true;
    FailOn(nID, LoadStringId(IDS_PARSE_INT_RANGE).arg(nMin).arg(nMax));
    return false;
}

bool CTemplateDialog::ReadUInt(int nID, uint32_t& nValue)
{
    if (ParseDialogUInt(GetDlgItemText(nID), nValue))
        return true;
    FailOn(nID, LoadStringId(IDS_PARSE_UINT));
    return false;
}

void CTemplateDialog::FailOn(int nID, const QString& strMessage)
{
    VlmMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
    QWidget* pWidget = GetDlgItem(nID);
    if (!pWidget)
        return;
    // Done after the message, so that the user lands on the faulty control; in an edit the whole
    // text is selected and typing replaces it.
    pWidget->setFocus(Qt::OtherFocusReason);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        pEdit->selectAll();
}

void CTemplateDialog::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Without this acceptance Qt sends no drop event. Drag events arrive at all only when
    // acceptDrops is set, which the constructor does not do.
    if (!firstDroppedFile(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CTemplateDialog::dropEvent(QDropEvent* pEvent)
{
    const QString strPath = firstDroppedFile(pEvent->mimeData());
    if (strPath.isEmpty())
        return;
    pEvent->acceptProposedAction();
    raise();
    activateWindow();
    OnDropFile(strPath);
}
