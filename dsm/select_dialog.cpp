/*
 * Lets the user pick a scanner from a list or search for scanners again. The constructor builds
 * the widgets and fills the tree, and a refresh swaps the device list and fills the tree anew.
 * Rows are added in the order of m_devices and not sorted, so a row's index is also its index in
 * that list. Whoever reads the chosen index must therefore use it with the dialog's current list,
 * not with the one passed in.
 */
#include "select_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CSelectDialog::CSelectDialog(const std::vector<ScanDevice>& devices, size_t nDefault, RefreshFn refresh,
                             QWidget* pParent)
    : QDialog(pParent)
    , m_devices(devices)
    , m_refresh(std::move(refresh))
    , m_pList(new QTreeWidget(this))
    , m_pNone(new QLabel(QCoreApplication::translate("CSelectDialog", "スキャナが見つかりません。"), this))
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
    m_pList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pLayout->addWidget(m_pList);
    m_pNone->setObjectName(QStringLiteral("noDevicesLabel"));
    pLayout->addWidget(m_pNone);

    m_pButtons->setObjectName(QStringLiteral("buttonBox"));
    m_pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_pButtons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("CSelectDialog", "キャンセル"));
    // ResetRole keeps the dialog open: the button box emits neither accepted nor rejected for it,
    // only the button's own clicked signal.
    QPushButton* pRefresh = m_pButtons->addButton(QCoreApplication::translate("CSelectDialog", "一覧を更新(&R)"), QDialogButtonBox::ResetRole);
    pRefresh->setObjectName(QStringLiteral("refreshButton"));
    // Otherwise Enter would start a new search while this button has the focus, instead of
    // confirming the choice.
    pRefresh->setAutoDefault(false);
    pLayout->addWidget(m_pButtons);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pRefresh, &QPushButton::clicked, this, &CSelectDialog::Refresh);
    // Accepts without going through the OK button, so the caller still has to check the chosen
    // index.
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(Selected() != kNoDevice); });
    Fill(nDefault);
}

// Rebuilds all rows from m_devices. An nDefault at or past the end of the list preselects nothing.
void CSelectDialog::Fill(size_t nDefault)
{
    m_pList->clear();
    for (const ScanDevice& device : m_devices) {
        auto* pItem = new QTreeWidgetItem(m_pList);
        pItem->setText(0, QString::fromStdString(device.strVendor));
        pItem->setText(1, QString::fromStdString(device.strModel));
        pItem->setText(2, QString::fromStdString(device.strName));
    }
    m_pNone->setVisible(m_devices.empty());
    if (nDefault < m_devices.size())
        m_pList->setCurrentItem(m_pList->topLevelItem(int(nDefault)));
    // The selection signal alone is not enough: when an empty list is shown first, the selection
    // never changes and OK would stay enabled.
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(Selected() != kNoDevice);
}

// The row chosen before stays chosen when its device is still there.
void CSelectDialog::Refresh()
{
    const size_t nSelected = Selected();
    // Remembers the name, not the row, because a new search can move a device, say from row 2 to
    // row 0. It must be copied before m_devices is replaced.
    const std::string strSelected = nSelected < m_devices.size() ? m_devices[nSelected].strName : std::string();
    std::vector<ScanDevice> devices;
    if (!m_refresh || !m_refresh(this, devices))
        return;
    m_devices = std::move(devices);
    // The fallback when the device chosen before is gone from the new list.
    size_t nDefault = DefaultScanDevice(m_devices);
    for (size_t i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].strName == strSelected)
            nDefault = i;
    }
    Fill(nDefault);
}

size_t CSelectDialog::Selected() const
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return kNoDevice;
    const int nIndex = m_pList->indexOfTopLevelItem(selected.front());
    return nIndex < 0 ? kNoDevice : size_t(nIndex);
}
