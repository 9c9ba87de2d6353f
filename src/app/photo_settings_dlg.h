#pragma once
// The photo settings: turning pictures upright by their EXIF orientation,
// which metadata saving keeps, and the language of the windows. The
// application fills m_settings, runs the dialog and reads it back on OK.
#include "app/photo_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class CPhotoSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPhotoSettingsDlg(QWidget* pParent = nullptr);

    // Copies m_settings into the controls; exec does it first.
    void ShowFields();

    QCheckBox* GetAutoRotateCheck() const { return m_pAutoRotate; }
    // The choice for nPolicy.
    QRadioButton* GetPolicyRadio(MetadataPolicy nPolicy) const;
    // The language of the windows, by the setting's values.
    QComboBox* GetLanguageCombo() const { return m_pLanguage; }
    QPushButton* GetOkButton() const { return m_pOk; }
    QPushButton* GetCancelButton() const { return m_pCancel; }

    // Read back from the controls on OK only.
    CPhotoSettings m_settings;

public slots:
    int exec() override;
    void accept() override;

private:
    QCheckBox* m_pAutoRotate;
    QRadioButton* m_pKeepAll;
    QRadioButton* m_pStripGps;
    QRadioButton* m_pStripAll;
    QComboBox* m_pLanguage;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};
