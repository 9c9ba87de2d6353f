#pragma once
// The modal list of scanners: vendor, model and SANE name per row, the
// default one preselected. With no scanners it still shows, saying so, with OK
// disabled.
#include "scan_devices.h"

#include <QDialog>

class QDialogButtonBox;
class QTreeWidget;

class CSelectDialog : public QDialog {
    Q_OBJECT
public:
    CSelectDialog(const std::vector<ScanDevice>& devices, size_t nDefault, QWidget* pParent);
    // The chosen row after exec() accepted; kNoDevice without one.
    size_t Selected() const;

private:
    QTreeWidget* m_pList;
    QDialogButtonBox* m_pButtons;
};
