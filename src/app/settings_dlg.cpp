/*
 * Moves the settings between public fields and the dialog's controls, in both directions. Opening
 * fills the controls and reads them straight back, which also sets what is enabled; the browse
 * button and the three check boxes that govern other controls cause further reads. The sampling
 * choice goes its own way: it is set at opening and taken back only on OK.
 */
#include "app/settings_dlg.h"

#include "app/folder_browser.h"
#include "app/up_down_ctrl.h"
#include "frame/sampling_combo.h"
#include "resources/dialog_table.h"
#include "resources/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

CSettingsDlg::CSettingsDlg(QWidget* pParent) : CTemplateDialog(IDD_SETTINGS, pParent)
{
    // clicked comes from a user's action and not from setChecked, so ShowFields can tick these
    // boxes without starting a read halfway through.
    for (int nID : {IDC_USE_PLUGIN, IDC_USE_SUSIE_PATH, IDC_CLEAR_CLIPBOARD}) {
        if (auto* pCheck = Item<QCheckBox>(nID))
            connect(pCheck, &QCheckBox::clicked, this, [this] { ReadControls(); });
    }
    if (auto* pBrowse = Item<QPushButton>(IDC_BROWSE))
        connect(pBrowse, &QPushButton::clicked, this, &CSettingsDlg::OnBrowse);
}

int CSettingsDlg::exec()
{
    OnInitDialog();
    return CTemplateDialog::exec();
}

void CSettingsDlg::OnInitDialog()
{
    ShowFields();
    if (auto* pSpin = Item<CUpDownCtrl>(IDC_QUALITY_SPIN)) {
        pSpin->SetRange(1, 100);
        pSpin->SetPos(int16_t(m_params.quality & 0xFFFF));
    }
    if (auto* pCombo = Item<QComboBox>(IDC_SAMPLING)) {
        pCombo->clear();
        FillSamplingCombo(pCombo);
        pCombo->setCurrentIndex(FindSamplingMode(m_params.horizontal, m_params.vertical));
    }
    // Comes last because the enabling rules look at the boxes ShowFields has just set.
    ReadControls();
}

void CSettingsDlg::ShowFields()
{
    SetDlgItemText(IDC_QUALITY, QString::number(m_params.quality));
    CheckDlgButton(IDC_PROGRESSIVE, m_params.progressive != 0);
    CheckDlgButton(IDC_GRAYSCALE, m_params.grayscale != 0);
    CheckDlgButton(IDC_ENABLE_SAMPLING, m_bEnableDownSampling != 0);
    CheckDlgButton(IDC_USE_PLUGIN, m_bUseSusiePlugin != 0);
    CheckDlgButton(IDC_USE_SUSIE_PATH, m_bUseSusiePath != 0);
    SetDlgItemText(IDC_SPI_PATH, m_strSPIPath);
    CheckDlgButton(IDC_CLEAR_CLIPBOARD, m_bClearClipboard != 0);
    SetDlgItemText(IDC_CLIPBOARD_SIZE, QString::number(m_nClearClipboardSize));
}

bool CSettingsDlg::ReadControls()
{
    m_bEnableDownSampling = IsDlgButtonChecked(IDC_ENABLE_SAMPLING);
    m_bUseSusiePlugin = IsDlgButtonChecked(IDC_USE_PLUGIN);
    m_bUseSusiePath = IsDlgButtonChecked(IDC_USE_SUSIE_PATH);
    m_strSPIPath = GetDlgItemText(IDC_SPI_PATH);
    m_bClearClipboard = IsDlgButtonChecked(IDC_CLEAR_CLIPBOARD);
    // Either number can stop the read: the fields above are updated by then, while the two below
    // and the enabling keep their former state.
    if (!ReadUInt(IDC_CLIPBOARD_SIZE, m_nClearClipboardSize))
        return false;
    if (!ReadIntRange(IDC_QUALITY, m_params.quality, 1, 100))
        return false;
    m_params.progressive = IsDlgButtonChecked(IDC_PROGRESSIVE);
    m_params.grayscale = IsDlgButtonChecked(IDC_GRAYSCALE);
    ApplyEnabling();
    return true;
}

void CSettingsDlg::ApplyEnabling()
{
    const bool bPlugins = IsDlgButtonChecked(IDC_USE_PLUGIN);
    // The folder controls need plug-ins on and the Susie path off; with plug-ins off they are
    // disabled whatever the second box says.
    const bool bOwnFolder = bPlugins && !IsDlgButtonChecked(IDC_USE_SUSIE_PATH);
    const bool bAskClipboard = IsDlgButtonChecked(IDC_CLEAR_CLIPBOARD);
    EnableDlgItem(IDC_USE_SUSIE_PATH, bPlugins);
    for (int nID : {IDC_SPI_PATH_LABEL, IDC_SPI_PATH, IDC_BROWSE})
        EnableDlgItem(nID, bOwnFolder);
    for (int nID : {IDC_CLIPBOARD_SIZE, IDC_CLIPBOARD_SIZE_LABEL})
        EnableDlgItem(nID, bAskClipboard);
}

void CSettingsDlg::OnBrowse()
{
    // Reading first keeps what the user has typed, since ShowFields rewrites its controls from the
    // fields. A bad number ends this before the folder is asked for.
    if (ReadControls() && CFolderBrowser::Browse(m_strSPIPath, this, LoadStringId(IDS_PLUGIN_FOLDER_TITLE)))
        ShowFields();
}

void CSettingsDlg::OnOK()
{
    if (!ReadControls())
        return;
    // With no row selected the index is -1 and the sampling pair stays as the caller set it.
    if (const auto* pCombo = Item<QComboBox>(IDC_SAMPLING); pCombo && pCombo->currentIndex() >= 0) {
        const SamplingPair pair = samplingPairFromItemData(pCombo->currentData().toUInt());
        m_params.horizontal = pair.nHorizontal;
        m_params.vertical = pair.nVertical;
    }
    accept();
}
