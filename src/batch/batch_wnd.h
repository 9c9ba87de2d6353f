#pragma once
// The batch window: the files to compress, how each is compressed, where
// its file goes, the run's progress and the report. The engine runs on a
// thread of its own; its results come back to this window's thread.
#include "batch/batch_options.h"
#include "batch/batch_report.h"

#include <QDialog>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CBatchEngine;
class CSusieHost;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;

class CBatchWnd : public QDialog {
public:
    // currentOptions: the shown picture's parameters, coding and metadata
    // rule; openFiles: the paths of the open pictures.
    CBatchWnd(std::function<BatchOptions()> currentOptions, std::function<QStringList()> openFiles,
              QWidget* pParent = nullptr);
    ~CBatchWnd() override;

    void AddInputs(const QStringList& paths);
    // The options the controls give, or an empty optional with the reason shown.
    bool CollectOptions(BatchOptions& options);
    // Starts the batch; false when the options or the files refuse it.
    bool Start();
    bool IsRunning() const { return m_pThread != nullptr; }
    void Cancel();
    const CBatchReport& GetReport() const { return m_report; }

protected:
    void changeEvent(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    QWidget* makeInputs();
    QWidget* makeRules();
    QWidget* makeOutput();
    void onResult(size_t nIndex, const BatchResult& result);
    void onProgress(size_t nIndex, int nPercent);
    void onFinished();
    void updateProgress();
    void saveCsv();
    void waitForEngine();

    std::function<BatchOptions()> m_currentOptions;
    std::function<QStringList()> m_openFiles;
    QTreeWidget* m_pInputList = nullptr;
    QCheckBox* m_pRecursive = nullptr;
    QButtonGroup* m_pRule = nullptr;
    QLineEdit* m_pTargetSize = nullptr;
    QDoubleSpinBox* m_pButteraugli = nullptr;
    QDoubleSpinBox* m_pSsim = nullptr;
    QLineEdit* m_pOutputSize = nullptr;
    QLineEdit* m_pOutputFolder = nullptr;
    QLineEdit* m_pPattern = nullptr;
    QCheckBox* m_pKeepTime = nullptr;
    QCheckBox* m_pScores = nullptr;
    QButtonGroup* m_pExisting = nullptr;
    QPushButton* m_pRun = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pSaveCsv = nullptr;
    QProgressBar* m_pTotalBar = nullptr;
    QProgressBar* m_pFileBar = nullptr;
    QLabel* m_pProgressText = nullptr;
    QTableWidget* m_pReportTable = nullptr;
    QLabel* m_pTotals = nullptr;

    std::unique_ptr<CSusieHost> m_pHost;  // the plug-ins' formats, for the workers
    std::unique_ptr<CBatchEngine> m_pEngine;
    std::unique_ptr<std::thread> m_pThread;
    std::atomic<bool> m_bEnded{false};  // the engine's thread has returned
    CBatchReport m_report;
    size_t m_nFiles = 0;
    size_t m_nDone = 0;
    int m_nFilePercent = 0;
    QElapsedTimer m_timer;
};
