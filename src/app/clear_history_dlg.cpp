/*
 * Carries two public flags through a pair of check boxes: exec copies them in, accept copies them
 * back. The dialog clears nothing itself; its caller reads the flags afterwards.
 */
#include "app/clear_history_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CClearHistoryDlg::CClearHistoryDlg(QWidget* pParent)
    : QDialog(pParent),
      m_pFileCheck(new QCheckBox(tr("ファイル履歴の消去(&F)"), this)),
      m_pFolderCheck(new QCheckBox(tr("フォルダ履歴の消去(&D)"), this)),
      m_pOk(new QPushButton(QStringLiteral("OK"), this)),
      m_pCancel(new QPushButton(tr("キャンセル"), this))
{
    setWindowTitle(tr("履歴の消去"));
    m_pOk->setDefault(true);
    // accept is virtual, so this connection reaches the override below, which stores the boxes.
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pFileCheck);
    pLayout->addWidget(m_pFolderCheck);
    pLayout->addLayout(pButtons);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

int CClearHistoryDlg::exec()
{
    // Reloaded at each opening, so ticks left by a cancelled run are dropped.
    m_pFileCheck->setChecked(m_bFileHistory);
    m_pFolderCheck->setChecked(m_bFolderHistory);
    return QDialog::exec();
}

void CClearHistoryDlg::accept()
{
    // Stored before the base call ends the dialog; Cancel goes through reject and leaves both
    // flags untouched.
    m_bFileHistory = m_pFileCheck->isChecked();
    m_bFolderHistory = m_pFolderCheck->isChecked();
    QDialog::accept();
}
