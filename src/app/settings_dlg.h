#pragma once
// The settings: default parameters for pictures opened from now on, the
// down-sampling permission, the plug-ins and the clipboard question at exit.
// The application fills the fields, runs the dialog and reads them back on OK.
#include "app/template_dialog.h"
#include "codec/jpeg_params.h"

#include <QString>

#include <cstdint>

class CSettingsDlg : public CTemplateDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_QUALITY = 1011,
        IDC_QUALITY_SPIN = 1012,
        IDC_USE_PLUGIN = 1013,
        IDC_USE_SUSIE_PATH = 1014,
        IDC_SPI_PATH = 1015,
        IDC_SPI_PATH_LABEL = 1016,
        IDC_BROWSE = 1017,
        IDC_CLIPBOARD_SIZE_LABEL = 1018,
        IDC_CLIPBOARD_SIZE = 1019,
        IDC_CLEAR_CLIPBOARD = 1020,
        IDC_SAMPLING = 1039,
        IDC_ENABLE_SAMPLING = 1041,
        IDC_PROGRESSIVE = 1043,
        IDC_GRAYSCALE = 1044,
    };

    explicit CSettingsDlg(QWidget* pParent = nullptr);

    // The opening steps; exec runs them, tests may call them without it.
    void OnInitDialog();
    int exec() override;

    // Copies every field into its control.
    void ShowFields();
    // Copies the controls into the fields in a fixed order, stopping at the
    // first that fails; after a complete read the enabling rules follow.
    bool ReadControls();

    int m_bUseSusiePlugin = 0;
    int m_bUseSusiePath = 0;
    QString m_strSPIPath;
    int m_bClearClipboard = 0;
    uint32_t m_nClearClipboardSize = 0;  // kilobytes
    int m_bEnableDownSampling = 0;
    JpegParams m_params;

protected:
    void OnOK() override;

private:
    void OnBrowse();
    void ApplyEnabling();
};
