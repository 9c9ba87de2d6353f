#pragma once
// The source's own window (modeless): colour mode, resolution, scan source and
// scan area, built from the open device's options as it describes them, with
// "スキャン", "キャンセル", a progress bar and a status line. The dialog only
// sets options and reports the user's wishes; the manager runs the scan.
#include "sane_options.h"

#include <QDialog>

#include <vector>

class QFormLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class CScanDialog : public QDialog {
    Q_OBJECT
public:
    CScanDialog(SANE_Handle hDevice, QWidget* pParent);

    // While a scan runs the options and "スキャン" are disabled and "キャンセル" stops the scan.
    void SetScanning(bool bScanning);
    bool IsScanning() const { return m_bScanning; }
    // nPercent -1: the length is unknown.
    void SetProgress(int nPercent);
    void SetStatus(const QString& strText);

signals:
    void scanClicked();
    void cancelScanClicked();
    // "キャンセル" or the close box while idle: the program should close the source.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void reject() override;

private:
    enum class Kind { Strings, WordList, Spin, DoubleSpin };
    struct OptionRow {
        const char* pszName;
        Kind nKind;
        QWidget* pWidget;
    };

    // strComboName for a list of values, strSpinName for a number without one.
    void AddRow(const char* pszName, const QString& strLabel, const QString& strComboName,
                const QString& strSpinName);
    void RefreshRow(const OptionRow& row);
    void RefreshAll();
    void Apply(const OptionRow& row);
    void OnCancel();

    CSaneOptions m_options;
    QFormLayout* m_pForm;
    std::vector<OptionRow> m_rows;
    QProgressBar* m_pProgress;
    QLabel* m_pStatus;
    QPushButton* m_pScan;
    QPushButton* m_pCancel;
    bool m_bScanning = false;
};
