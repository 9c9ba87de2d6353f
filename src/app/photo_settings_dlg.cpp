/*
 * Builds a dialog with one check box and three exclusive radio buttons, and carries m_settings
 * into them and back. exec fills the controls before the dialog runs, and accept stores them
 * before it closes; cancelling goes through reject and leaves m_settings as it was. GetPolicyRadio
 * maps policies to buttons for both directions.
 */
#include "app/photo_settings_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The radio buttons start without a parent; adding them to the group box's layout gives them one.
CPhotoSettingsDlg::CPhotoSettingsDlg(QWidget* pParent)
    : QDialog(pParent),
      m_pAutoRotate(new QCheckBox(QStringLiteral("EXIF の向きに合わせて画像を回転する(&R)"), this)),
      m_pKeepAll(new QRadioButton(QStringLiteral("すべて残す(&K)"))),
      m_pStripGps(new QRadioButton(QStringLiteral("位置情報 (GPS) だけ削除する(&G)"))),
      m_pStripAll(new QRadioButton(QStringLiteral("EXIF と XMP をすべて削除する(&A)"))),
      m_pOk(new QPushButton(QStringLiteral("OK"), this)),
      m_pCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setWindowTitle(QStringLiteral("写真の設定"));
    m_pOk->setDefault(true);
    // accept is virtual, so this reaches the override below and OK stores the choices.
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pGroup = new QGroupBox(QStringLiteral("保存するメタデータ"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    // One group, so exactly one choice is on even if the box's children change.
    auto* pChoices = new QButtonGroup(pGroup);
    for (QRadioButton* pRadio : {m_pKeepAll, m_pStripGps, m_pStripAll}) {
        pGroupLayout->addWidget(pRadio);
        pChoices->addButton(pRadio);
    }

    auto* pNote = new QLabel(QStringLiteral("カラー プロファイル (ICC) はいつも残します。\n"
                                            "回転の設定は、これから開く画像に働きます。"),
                             this);
    pNote->setWordWrap(false);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pAutoRotate);
    pLayout->addWidget(pGroup);
    pLayout->addWidget(pNote);
    pLayout->addLayout(pButtons);
    // Ties the dialog to the layout's size hint, so the user cannot resize it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

QRadioButton* CPhotoSettingsDlg::GetPolicyRadio(MetadataPolicy nPolicy) const
{
    switch (nPolicy) {
    case MetadataPolicy::StripGps:
        return m_pStripGps;
    case MetadataPolicy::StripAll:
        return m_pStripAll;
    // Leaves the switch for the shared return, which also keeps the result non-null for a value
    // outside the enumeration.
    case MetadataPolicy::KeepAll:
        break;
    }
    return m_pKeepAll;
}

void CPhotoSettingsDlg::ShowFields()
{
    const PhotoOptions options = m_settings.ToPhotoOptions();
    m_pAutoRotate->setChecked(options.bAutoRotate);
    // The exclusive button group switches the other two off.
    GetPolicyRadio(options.nPolicy)->setChecked(true);
}

int CPhotoSettingsDlg::exec()
{
    ShowFields();
    return QDialog::exec();
}

void CPhotoSettingsDlg::accept()
{
    m_settings.m_bAutoRotate = m_pAutoRotate->isChecked() ? 1 : 0;
    // At most one button is on, so SetPolicy runs at most once. Going through it keeps a stored
    // GPS choice when StripAll is picked.
    for (MetadataPolicy nPolicy : {MetadataPolicy::KeepAll, MetadataPolicy::StripGps, MetadataPolicy::StripAll})
        if (GetPolicyRadio(nPolicy)->isChecked())
            m_settings.SetPolicy(nPolicy);
    QDialog::accept();
}
