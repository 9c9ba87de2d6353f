/*
 * Edits the settings held in m_settings through a set of controls. exec fills the controls from it
 * and accept writes them back before the dialog closes, so Cancel leaves m_settings as the caller
 * set it. GetPolicyRadio links each metadata policy to its button and serves both directions.
 * Nothing is stored from here; that is left to the caller.
 */
#include "app/photo_settings_dlg.h"

#include "resources/string_table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The radio buttons start without a parent because the group box takes them over through its
// layout; the other controls belong to the dialog at once.
CPhotoSettingsDlg::CPhotoSettingsDlg(QWidget* pParent)
    : QDialog(pParent),
      m_pAutoRotate(new QCheckBox(tr("EXIF の向きに合わせて画像を回転する(&R)"), this)),
      m_pKeepAll(new QRadioButton(tr("すべて残す(&K)"))),
      m_pStripGps(new QRadioButton(tr("位置情報 (GPS) だけ削除する(&G)"))),
      m_pStripAll(new QRadioButton(tr("EXIF と XMP をすべて削除する(&A)"))),
      m_pLanguage(new QComboBox(this)),
      m_pOk(new QPushButton(QStringLiteral("OK"), this)),
      m_pCancel(new QPushButton(tr("キャンセル"), this))
{
    setWindowTitle(tr("写真の設定"));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pGroup = new QGroupBox(tr("保存するメタデータ"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    // One group, so exactly one choice is on even if the box's children change.
    auto* pChoices = new QButtonGroup(pGroup);
    for (QRadioButton* pRadio : {m_pKeepAll, m_pStripGps, m_pStripAll}) {
        pGroupLayout->addWidget(pRadio);
        pChoices->addButton(pRadio);
    }

    auto* pNote = new QLabel(tr("カラー プロファイル (ICC) はいつも残します。\n"
                                 "回転の設定は、これから開く画像に働きます。"),
                             this);
    // The text breaks only at its own newline, so the dialog has to be wide enough for the longer
    // line.
    pNote->setWordWrap(false);

    // In the order of the setting's values.
    for (const unsigned nId : {IDS_UI_LANGUAGE_SYSTEM, IDS_UI_LANGUAGE_JAPANESE, IDS_UI_LANGUAGE_ENGLISH})
        m_pLanguage->addItem(LoadStringId(nId));
    auto* pLanguageLabel = new QLabel(LoadStringId(IDS_UI_LANGUAGE), this);
    pLanguageLabel->setBuddy(m_pLanguage);
    auto* pLanguageRow = new QHBoxLayout;
    pLanguageRow->addWidget(pLanguageLabel);
    pLanguageRow->addWidget(m_pLanguage, 1);
    auto* pLanguageNote = new QLabel(LoadStringId(IDS_UI_LANGUAGE_NOTE), this);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pAutoRotate);
    pLayout->addWidget(pGroup);
    pLayout->addWidget(pNote);
    pLayout->addLayout(pLanguageRow);
    pLayout->addWidget(pLanguageNote);
    pLayout->addLayout(pButtons);
    // Holds the dialog at the size its contents ask for, whichever language the labels are in, and
    // keeps the user from resizing it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

QRadioButton* CPhotoSettingsDlg::GetPolicyRadio(MetadataPolicy nPolicy) const
{
    // KeepAll, and a value outside the enum, end at m_pKeepAll, so callers can use the result
    // without a null test.
    switch (nPolicy) {
    case MetadataPolicy::StripGps:
        return m_pStripGps;
    case MetadataPolicy::StripAll:
        return m_pStripAll;
    case MetadataPolicy::KeepAll:
        break;
    }
    return m_pKeepAll;
}

void CPhotoSettingsDlg::ShowFields()
{
    const PhotoOptions options = m_settings.ToPhotoOptions();
    m_pAutoRotate->setChecked(options.bAutoRotate);
    // Switching one button on is enough, since the exclusive group switches the others off.
    GetPolicyRadio(options.nPolicy)->setChecked(true);
    // The index is the setting's value itself, so it must be 0 to 2, as Load leaves it. Reordering
    // the items would change what a saved value means.
    m_pLanguage->setCurrentIndex(m_settings.m_nUiLanguage);
}

int CPhotoSettingsDlg::exec()
{
    // Filled here and not in the constructor, because the caller sets m_settings between the two.
    // Opening the dialog with show instead needs a ShowFields call first.
    ShowFields();
    return QDialog::exec();
}

void CPhotoSettingsDlg::accept()
{
    // The fields are written before QDialog::accept, so they are ready when exec returns to the
    // caller.
    m_settings.m_bAutoRotate = m_pAutoRotate->isChecked() ? 1 : 0;
    m_settings.m_nUiLanguage = m_pLanguage->currentIndex();
    // One button is on, so SetPolicy runs once. Going through it, instead of setting the flags
    // here, keeps an earlier GPS choice when StripAll is picked.
    for (MetadataPolicy nPolicy : {MetadataPolicy::KeepAll, MetadataPolicy::StripGps, MetadataPolicy::StripAll})
        if (GetPolicyRadio(nPolicy)->isChecked())
            m_settings.SetPolicy(nPolicy);
    QDialog::accept();
}
