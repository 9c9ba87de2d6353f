/*
 * Shows a few of the open device's options as form rows and keeps widgets and device in step. The
 * constructor has AddRow make a row for each option the device offers in a usable form; the rows
 * in m_rows then drive everything else. RefreshRow carries values from device to widget with
 * signals blocked, and Apply carries a user's change from widget to device, then reads back
 * whatever the device refused or altered. Scanning happens outside: buttons, Escape and the close
 * box end in signals, and the owner answers through SetScanning, SetProgress and SetStatus.
 */
#include "scan_dialog.h"

#include "sane_status.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Well-known values shown in Japanese; others as the device names them.
QString displayValue(const std::string& strValue)
{
    static const struct {
        const char* pszValue;
        const char* pszText;
    } kTexts[] = {
        {"Color", "カラー"},
        {"Gray", "グレー"},
        {"Lineart", "白黒"},
        {"Halftone", "ハーフトーン"},
        {"Flatbed", "フラットベッド"},
        {"ADF", "自動原稿送り"},
        {"Automatic Document Feeder", "自動原稿送り"},
        {"ADF Duplex", "自動原稿送り (両面)"},
        {"Transparency Adapter", "透過原稿ユニット"},
    };
    // The match is exact, including case. "ADF" and "Automatic Document Feeder" share one label,
    // which does no harm because RefreshRow stores the device's own spelling as item data and
    // Apply sends that.
    for (const auto& text : kTexts) {
        if (strValue == text.pszValue)
            return QCoreApplication::translate("CScanDialog", text.pszText);
    }
    return QString::fromStdString(strValue);
}

// Used for the fractional spin boxes only; the resolution row has its unit in the label instead.
QString unitSuffix(SANE_Unit nUnit)
{
    switch (nUnit) {
    case SANE_UNIT_MM:
        return QStringLiteral(" mm");
    case SANE_UNIT_PIXEL:
        return QStringLiteral(" px");
    case SANE_UNIT_DPI:
        return QStringLiteral(" dpi");
    default:
        return QString();
    }
}

QString numberText(double dValue)
{
    // Whole numbers lose their decimals: 300 gives "300", 12.5 gives "12.50".
    return QString::number(dValue, 'f', std::floor(dValue) == dValue ? 0 : 2);
}

}  // namespace

CScanDialog::CScanDialog(SANE_Handle hDevice, QWidget* pParent)
    : QDialog(pParent)
    , m_options(hDevice)
    , m_pForm(new QFormLayout)
    , m_pProgress(new QProgressBar(this))
    , m_pStatus(new QLabel(this))
    , m_pScan(new QPushButton(QCoreApplication::translate("CScanDialog", "スキャン"), this))
    , m_pCancel(new QPushButton(QCoreApplication::translate("CScanDialog", "キャンセル"), this))
{
    setObjectName(QStringLiteral("vlmScanDialog"));
    setWindowTitle(QCoreApplication::translate("CScanDialog", "スキャン"));
    setModal(false);

    // The order of these calls is the order on screen. An option the device lacks adds no row, so
    // the form may be shorter than this list.
    AddRow(SANE_NAME_SCAN_MODE, QCoreApplication::translate("CScanDialog", "カラーモード:"), QStringLiteral("modeCombo"), QString());
    AddRow(SANE_NAME_SCAN_RESOLUTION, QCoreApplication::translate("CScanDialog", "解像度 (dpi):"), QStringLiteral("resolutionCombo"),
           QStringLiteral("resolutionSpin"));
    AddRow(SANE_NAME_SCAN_SOURCE, QCoreApplication::translate("CScanDialog", "原稿の置き場所:"), QStringLiteral("sourceCombo"), QString());
    AddRow(SANE_NAME_SCAN_TL_X, QCoreApplication::translate("CScanDialog", "範囲 左:"), QString(), QStringLiteral("tlXSpin"));
    AddRow(SANE_NAME_SCAN_TL_Y, QCoreApplication::translate("CScanDialog", "範囲 上:"), QString(), QStringLiteral("tlYSpin"));
    AddRow(SANE_NAME_SCAN_BR_X, QCoreApplication::translate("CScanDialog", "範囲 右:"), QString(), QStringLiteral("brXSpin"));
    AddRow(SANE_NAME_SCAN_BR_Y, QCoreApplication::translate("CScanDialog", "範囲 下:"), QString(), QStringLiteral("brYSpin"));

    m_pProgress->setObjectName(QStringLiteral("scanProgress"));
    m_pProgress->setRange(0, 100);
    m_pProgress->setVisible(false);
    m_pStatus->setObjectName(QStringLiteral("statusLabel"));
    m_pStatus->setWordWrap(true);
    m_pStatus->setText(QCoreApplication::translate("CScanDialog", "設定を選んで「スキャン」を押してください。"));
    // The first prompt on one line; longer reports wrap.
    m_pStatus->setMinimumWidth(m_pStatus->fontMetrics().horizontalAdvance(m_pStatus->text()));
    m_pScan->setObjectName(QStringLiteral("scanButton"));
    m_pScan->setDefault(true);
    m_pCancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_pScan, &QPushButton::clicked, this, &CScanDialog::scanClicked);
    connect(m_pCancel, &QPushButton::clicked, this, &CScanDialog::OnCancel);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pScan);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    // The form layout was created without a parent; adding it here gives it to the dialog's
    // layout, which then owns it.
    pLayout->addLayout(m_pForm);
    pLayout->addWidget(m_pProgress);
    pLayout->addWidget(m_pStatus);
    pLayout->addLayout(pButtons);

    // Must follow the AddRow calls: they create empty widgets, and ranges, items, values and
    // visibility are filled in only here.
    RefreshAll();
}

// Chooses the widget from the option's type and constraint as they are now. The kind stays fixed
// for the dialog's life; later refreshes change only contents and visibility. The row keeps
// pszName as a bare pointer, so it must outlive the dialog, as the SANE_NAME_ literals do.
void CScanDialog::AddRow(const char* pszName, const QString& strLabel, const QString& strComboName,
                         const QString& strSpinName)
{
    SANE_Int nIndex = 0;
    const SANE_Option_Descriptor* pDesc = m_options.Find(pszName, nIndex);
    if (!pDesc)
        return;
    OptionRow row{pszName, Kind::Strings, nullptr};
    // Which names the caller passes steers the choice. Resolution passes both, so a word list
    // gives a combo box and any other number a whole-number spin box. The area edges pass only a
    // spin name and so get a fractional spin box.
    if (pDesc->type == SANE_TYPE_STRING && pDesc->constraint_type == SANE_CONSTRAINT_STRING_LIST &&
        !strComboName.isEmpty()) {
        row.nKind = Kind::Strings;
    } else if (CSaneOptions::IsNumber(pDesc) && pDesc->constraint_type == SANE_CONSTRAINT_WORD_LIST &&
               !strComboName.isEmpty()) {
        row.nKind = Kind::WordList;
    } else if (CSaneOptions::IsNumber(pDesc) && !strSpinName.isEmpty()) {
        // Resolutions are whole dpi; areas keep the device's fractions.
        row.nKind = strComboName.isEmpty() ? Kind::DoubleSpin : Kind::Spin;
    } else {
        // For example a string option without a list of values: no row is made, and the dialog
        // never sets it.
        return;
    }

    if (row.nKind == Kind::Strings || row.nKind == Kind::WordList) {
        auto* pCombo = new QComboBox(this);
        pCombo->setObjectName(strComboName);
        row.pWidget = pCombo;
        // The lambda copies the row, so pWidget has to be set before this line. A reference would
        // dangle, since row is a local and m_rows may move its elements as it grows.
        connect(pCombo, &QComboBox::currentIndexChanged, this, [this, row] { Apply(row); });
    } else if (row.nKind == Kind::Spin) {
        auto* pSpin = new QSpinBox(this);
        pSpin->setObjectName(strSpinName);
        // Reports a typed number only when editing is finished. Otherwise typing 300 would send 3,
        // 30 and 300 to the device one after another.
        pSpin->setKeyboardTracking(false);
        row.pWidget = pSpin;
        connect(pSpin, &QSpinBox::valueChanged, this, [this, row] { Apply(row); });
    } else {
        auto* pSpin = new QDoubleSpinBox(this);
        pSpin->setObjectName(strSpinName);
        pSpin->setKeyboardTracking(false);
        row.pWidget = pSpin;
        connect(pSpin, &QDoubleSpinBox::valueChanged, this, [this, row] { Apply(row); });
    }
    m_pForm->addRow(strLabel, row.pWidget);
    m_rows.push_back(row);
}

void CScanDialog::RefreshAll()
{
    for (const OptionRow& row : m_rows)
        RefreshRow(row);
}

void CScanDialog::RefreshRow(const OptionRow& row)
{
    SANE_Int nIndex = 0;
    // Looked up by name on each refresh, because setting one option can make the device change the
    // others' descriptors.
    const SANE_Option_Descriptor* pDesc = m_options.Find(row.pszName, nIndex);
    const bool bString = row.nKind == Kind::Strings;
    bool bShown = CSaneOptions::IsShown(pDesc) && (bString ? pDesc->type == SANE_TYPE_STRING : CSaneOptions::IsNumber(pDesc));
    // Filling a combo box moves its current index, and setRange can move a spin box's value.
    // Unblocked, those signals would reach Apply and overwrite the device's setting with, say, the
    // first list item.
    const QSignalBlocker blocker(row.pWidget);

    if (bShown && bString) {
        auto* pCombo = static_cast<QComboBox*>(row.pWidget);
        std::string strValue;
        bShown = m_options.GetString(nIndex, pDesc, strValue);
        pCombo->clear();
        for (const std::string& strItem : CSaneOptions::StringList(pDesc))
            pCombo->addItem(displayValue(strItem), QString::fromStdString(strItem));
        // A value that is not in the list gives index -1, so the box shows no selection rather
        // than a wrong one.
        pCombo->setCurrentIndex(pCombo->findData(QString::fromStdString(strValue)));
    } else if (bShown) {
        SANE_Word nValue = 0;
        bShown = m_options.GetWord(nIndex, pDesc, nValue);
        const double dValue = CSaneOptions::ToNumber(pDesc, nValue);
        const SANE_Range* pRange = pDesc->constraint_type == SANE_CONSTRAINT_RANGE ? pDesc->constraint.range : nullptr;
        const double dMin = pRange ? CSaneOptions::ToNumber(pDesc, pRange->min) : 0.0;
        const double dMax = pRange ? CSaneOptions::ToNumber(pDesc, pRange->max) : 100000.0;
        // A quant of 0 means the device sets no step, so the arrows move by 1.
        const double dStep = pRange && pRange->quant > 0 ? CSaneOptions::ToNumber(pDesc, pRange->quant) : 1.0;
        if (row.nKind == Kind::WordList) {
            auto* pCombo = static_cast<QComboBox*>(row.pWidget);
            pCombo->clear();
            // The item data is the raw SANE word, the label only its rounded text: 33.333 reads
            // "33.33", yet Apply returns the exact word the device listed.
            for (SANE_Word nItem : CSaneOptions::WordList(pDesc))
                pCombo->addItem(numberText(CSaneOptions::ToNumber(pDesc, nItem)), nItem);
            pCombo->setCurrentIndex(pCombo->findData(nValue));
        } else if (row.nKind == Kind::Spin) {
            auto* pSpin = static_cast<QSpinBox*>(row.pWidget);
            // Rounds inwards so that each whole number offered lies within the device's range:
            // 50.5 to 1200.7 becomes 51 to 1200. The clamp to a billion keeps the conversion to
            // int defined.
            pSpin->setRange(int(std::clamp(std::ceil(dMin), -1e9, 1e9)), int(std::clamp(std::floor(dMax), -1e9, 1e9)));
            pSpin->setSingleStep(std::max(1, int(std::min(dStep, 1e9))));
            pSpin->setValue(int(std::lround(std::clamp(dValue, -1e9, 1e9))));
        } else {
            auto* pSpin = static_cast<QDoubleSpinBox*>(row.pWidget);
            // Decimals come first because the spin box rounds its range and value to them. The
            // range must precede the value, or 215.9 would be cut to the default maximum of 99.99.
            pSpin->setDecimals(pDesc->type == SANE_TYPE_FIXED ? 2 : 0);
            pSpin->setSuffix(unitSuffix(pDesc->unit));
            pSpin->setRange(dMin, dMax);
            pSpin->setSingleStep(dStep);
            pSpin->setValue(dValue);
        }
    }
    // Hides the label along with the widget. The row stays in m_rows, so it can return when a
    // later refresh finds the option active again.
    m_pForm->setRowVisible(row.pWidget, bShown);
}

void CScanDialog::Apply(const OptionRow& row)
{
    SANE_Int nIndex = 0;
    const SANE_Option_Descriptor* pDesc = m_options.Find(row.pszName, nIndex);
    SANE_Int nInfo = 0;
    // Stays in force when no setter is reached, as when the option is gone or the combo box has no
    // selection, so those cases are reported as failures too.
    SANE_Status nStatus = SANE_STATUS_INVAL;
    if (pDesc && row.nKind == Kind::Strings) {
        const QVariant value = static_cast<QComboBox*>(row.pWidget)->currentData();
        if (value.isValid())
            nStatus = m_options.SetString(nIndex, pDesc, value.toString().toStdString(), nInfo);
    } else if (pDesc && row.nKind == Kind::WordList) {
        const QVariant value = static_cast<QComboBox*>(row.pWidget)->currentData();
        if (value.isValid())
            nStatus = m_options.SetWord(nIndex, pDesc, SANE_Word(value.toInt()), nInfo);
    } else if (pDesc && row.nKind == Kind::Spin) {
        nStatus = m_options.SetWord(nIndex, pDesc, CSaneOptions::FromNumber(pDesc, static_cast<QSpinBox*>(row.pWidget)->value()),
                                    nInfo);
    } else if (pDesc) {
        nStatus = m_options.SetWord(
            nIndex, pDesc, CSaneOptions::FromNumber(pDesc, static_cast<QDoubleSpinBox*>(row.pWidget)->value()), nInfo);
    }
    // Re-reading the row replaces the refused value on screen with the one the device still holds.
    if (nStatus != SANE_STATUS_GOOD) {
        SetStatus(SaneFailureText(QCoreApplication::translate("CScanDialog", "設定を変更できませんでした"), nStatus));
        RefreshRow(row);
    } else if (nInfo & (SANE_INFO_RELOAD_OPTIONS | SANE_INFO_INEXACT)) {
        // Either the device rounded the value, or the change altered other options, as a new
        // source may alter the area limits. All rows are read again, since the flags don't say
        // which ones changed.
        RefreshAll();
    }
}

void CScanDialog::SetScanning(bool bScanning)
{
    m_bScanning = bScanning;
    for (const OptionRow& row : m_rows)
        row.pWidget->setEnabled(!bScanning);
    m_pScan->setEnabled(!bScanning);
    m_pProgress->setVisible(bScanning);
    if (bScanning) {
        // An earlier SetProgress(-1) may have left the bar in its busy state, so the range is
        // restored before the value.
        m_pProgress->setRange(0, 100);
        m_pProgress->setValue(0);
        SetStatus(QCoreApplication::translate("CScanDialog", "読み取り中です…"));
    }
}

void CScanDialog::SetProgress(int nPercent)
{
    if (nPercent < 0) {
        m_pProgress->setRange(0, 0);  // busy: the length is unknown
    } else {
        m_pProgress->setRange(0, 100);
        // QProgressBar ignores a value above its maximum, so without the cap the bar would stop
        // short of full.
        m_pProgress->setValue(std::min(nPercent, 100));
    }
}

void CScanDialog::SetStatus(const QString& strText)
{
    m_pStatus->setText(strText);
}

void CScanDialog::OnCancel()
{
    // m_bScanning changes only in SetScanning. After asking for a stop the dialog still counts as
    // scanning until the owner calls SetScanning(false).
    if (m_bScanning)
        emit cancelScanClicked();
    else
        emit closeRequested();
}

// The window stays until the program disables the source; closing only asks.
void CScanDialog::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
    OnCancel();
}

// Escape arrives here. The base method is not called, because it would hide the window.
void CScanDialog::reject()
{
    OnCancel();
}
