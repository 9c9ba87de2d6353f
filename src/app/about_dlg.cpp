/*
 * Builds a modest box whose constructor does all the work: it fills three child widgets, which the
 * dialog owns and deletes, and sets them side by side.
 */
#include "app/about_dlg.h"

#include "resources/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

CAboutDlg::CAboutDlg(QWidget* pParent)
    : QDialog(pParent),
      m_pIcon(new QLabel(this)),
      m_pText(new QLabel(QStringLiteral("Vellumine Version 1.30"), this)),
      m_pOk(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(tr("バージョン情報"));
    const int nIconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    m_pIcon->setPixmap(LoadIconResource(IDI_MAINFRAME).pixmap(nIconSize, nIconSize));
    m_pIcon->setFixedSize(nIconSize, nIconSize);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->addWidget(m_pIcon, 0, Qt::AlignTop);
    pLayout->addWidget(m_pText, 1, Qt::AlignVCenter);
    pLayout->addWidget(m_pOk, 0, Qt::AlignTop);
    // Keeps the dialog at its layout's size hint, so the user cannot resize it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}
