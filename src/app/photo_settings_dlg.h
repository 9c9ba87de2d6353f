#pragma once
// The photo settings: turning pictures upright by their EXIF orientation, and
// which metadata saving keeps. The application fills m_settings, runs the
// dialog and reads it back on OK.
#include "app/photo_settings.h"

#include <QDialog>

class QCheckBox;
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
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};
