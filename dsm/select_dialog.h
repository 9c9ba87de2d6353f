#pragma once
// The modal list of scanners: vendor, model and SANE name per row, the
// default one preselected. With no scanners it still shows, saying so, with OK
// disabled. "一覧を更新" searches again through the caller's function.
#include "scan_devices.h"

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QTreeWidget;

class CSelectDialog : public QDialog {
    Q_OBJECT
public:
    // refresh fills a new list and returns false when the search was cancelled.
    using RefreshFn = std::function<bool(QWidget* pParent, std::vector<ScanDevice>& devices)>;

    CSelectDialog(const std::vector<ScanDevice>& devices, size_t nDefault, RefreshFn refresh, QWidget* pParent);
    // The rows shown, after a refresh the new ones.
    const std::vector<ScanDevice>& Devices() const { return m_devices; }
    // The chosen row after exec() accepted; kNoDevice without one.
    size_t Selected() const;

private:
    void Fill(size_t nDefault);
    void Refresh();

    std::vector<ScanDevice> m_devices;
    RefreshFn m_refresh;
    QTreeWidget* m_pList;
    QLabel* m_pNone;
    QDialogButtonBox* m_pButtons;
};
