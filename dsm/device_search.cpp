/*
 * Runs the device listing on a worker thread while the calling thread stays in a local event loop.
 * A joinable m_thread means a search whose list has not been collected, and m_bDone tells whether
 * it has ended. Wait joins the thread and moves the list from m_found to m_kept, so the worker
 * never touches the kept list. A cancelled search stays joinable, and a later call to Devices
 * picks it up.
 */
#include "device_search.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A quick search shows no window at all.
constexpr int kShowAfterMs = 300;
constexpr int kPollMs = 10;

QDialog* makeSearchDialog(QWidget* pParent)
{
    auto* pDialog = new QDialog(pParent);
    pDialog->setObjectName(QStringLiteral("vlmSearchDialog"));
    pDialog->setWindowTitle(QCoreApplication::translate("DeviceSearch", "スキャナの検索"));
    pDialog->setModal(true);
    auto* pLayout = new QVBoxLayout(pDialog);
    auto* pLabel = new QLabel(QCoreApplication::translate("DeviceSearch", "スキャナを探しています…"), pDialog);
    pLabel->setObjectName(QStringLiteral("searchLabel"));
    pLayout->addWidget(pLabel);
    auto* pBusy = new QProgressBar(pDialog);
    // An empty range makes the bar a busy indicator, as the search reports no progress.
    pBusy->setRange(0, 0);
    pBusy->setTextVisible(false);
    pLayout->addWidget(pBusy);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    auto* pCancel = new QPushButton(QCoreApplication::translate("DeviceSearch", "キャンセル"), pDialog);
    pCancel->setObjectName(QStringLiteral("cancelButton"));
    pButtons->addWidget(pCancel);
    pLayout->addLayout(pButtons);
    QObject::connect(pCancel, &QPushButton::clicked, pDialog, &QDialog::reject);
    // Room for the title, which the window manager would cut on a dialog this small.
    pDialog->setMinimumWidth(2 * pLabel->sizeHint().width());
    return pDialog;
}

}  // namespace

CDeviceSearch::~CDeviceSearch()
{
    Wait();
}

void CDeviceSearch::Start()
{
    // Cleared before the thread exists, or the poll could take the end of the previous search for
    // this one's.
    m_bDone.store(false);
    m_thread = std::thread([this] {
        m_found = ListScanDevices();
        // Stored last, so whoever reads true finds m_found complete.
        m_bDone.store(true);
    });
}

void CDeviceSearch::Wait()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    m_kept = std::move(m_found);
    m_found.clear();
}

void CDeviceSearch::ForgetEmptyList()
{
    // An empty list counts as an answer in Devices and would be handed out again; resetting it
    // makes the next call search.
    if (m_kept && m_kept->empty())
        m_kept.reset();
}

bool CDeviceSearch::Devices(QWidget* pParent, bool bRefresh, std::vector<ScanDevice>& devices)
{
    // A finished search is collected even when bRefresh is set, and one still running is waited
    // for below; a second is never started beside it.
    if (m_thread.joinable() && m_bDone.load())
        Wait();  // a cancelled search that has ended since
    else if (!m_thread.joinable() && (bRefresh || !m_kept))
        Start();

    if (m_thread.joinable()) {
        // User input waits until the window shows; painting and timers go on.
        QEventLoop loop;
        // Null until the dialog is made, and again if its parent deletes it, so the delete below
        // holds in each case.
        QPointer<QDialog> pDialog;
        bool bCancelled = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (m_bDone.load())
                loop.quit();
        });
        // The timer repeats, so a search that ends just before the second exec still stops that
        // loop at the next tick.
        poll.start(kPollMs);
        QTimer::singleShot(kShowAfterMs, &loop, [&] {
            pDialog = makeSearchDialog(pParent);
            QObject::connect(pDialog, &QDialog::rejected, &loop, [&] {
                bCancelled = true;
                loop.quit();
            });
            pDialog->show();
            // The code 1 tells the dialog's appearance from the end of the search, where quit
            // gives 0.
            loop.exit(1);  // on again, now taking input
        });
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) == 1 && !bCancelled && !m_bDone.load())
            loop.exec();
        delete pDialog.data();
        // If the search ended before the cancel is looked at, its list is used and the call
        // succeeds.
        if (bCancelled && !m_bDone.load())
            return false;
        Wait();
    }
    devices = m_kept.value_or(std::vector<ScanDevice>());
    return true;
}
