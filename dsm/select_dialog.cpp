#include "select_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CSelectDialog::CSelectDialog(const std::vector<ScanDevice>& devices, size_t nDefault, QWidget* pParent)
    : QDialog(pParent)
    , m_pList(new QTreeWidget(this))
    , m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("vlmSelectDialog"));
    setWindowTitle(QCoreApplication::translate("CSelectDialog", "スキャナの選択"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pPrompt = new QLabel(QCoreApplication::translate("CSelectDialog", "使用するスキャナを選んでください。"), this);
    pLayout->addWidget(pPrompt);

    m_pList->setObjectName(QStringLiteral("deviceList"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setHeaderLabels({QCoreApplication::translate("CSelectDialog", "メーカー"), QCoreApplication::translate("CSelectDialog", "機種"), QCoreApplication::translate("CSelectDialog", "デバイス名")});
    for (const ScanDevice& device : devices) {
        auto* pItem = new QTreeWidgetItem(m_pList);
        pItem->setText(0, QString::fromStdString(device.strVendor));
        pItem->setText(1, QString::fromStdString(device.strModel));
        pItem->setText(2, QString::fromStdString(device.strName));
    }
    m_pList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pLayout->addWidget(m_pList);

    if (devices.empty()) {
        auto* pNone = new QLabel(QCoreApplication::translate("CSelectDialog", "スキャナが見つかりません。"), this);
        pNone->setObjectName(QStringLiteral("noDevicesLabel"));
        pLayout->addWidget(pNone);
    }

    m_pButtons->setObjectName(QStringLiteral("buttonBox"));
    m_pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_pButtons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("CSelectDialog", "キャンセル"));
    pLayout->addWidget(m_pButtons);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto updateOk = [this] { m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(Selected() != kNoDevice); };
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, updateOk);
    if (nDefault < devices.size())
        m_pList->setCurrentItem(m_pList->topLevelItem(int(nDefault)));
    updateOk();
}

size_t CSelectDialog::Selected() const
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return kNoDevice;
    const int nIndex = m_pList->indexOfTopLevelItem(selected.front());
    return nIndex < 0 ? kNoDevice : size_t(nIndex);
}
