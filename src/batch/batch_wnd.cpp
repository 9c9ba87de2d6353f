/*
 * Shows the batch dialog, gathers its inputs and options, and runs the engine on a thread of its
 * own. Start reads the fields, builds the plan from the list, refuses one that could overwrite a
 * source, and starts the thread. Results and progress are queued to the window's thread, where
 * onResult, onProgress and onFinished change the widgets. Finishing, closing and destroying the
 * window all go through waitForEngine, which joins the thread and then frees the engine.
 */
#include "batch/batch_wnd.h"

#include "app/format_size.h"
#include "batch/batch_engine.h"
#include "batch/batch_plan.h"
#include "platform/message_box.h"
#include "resources/accessible_table.h"
#include "resources/string_table.h"
#include "sizing/target_search.h"
#include "sources/susie_host.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSet>
#include <QTableWidget>
#include <QThread>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Line n of a text that holds several labels.
QString label(unsigned nId, int n)
{
    // A text with too few lines gives an empty label instead of an index out of range.
    return LoadStringId(nId).split(u'\n').value(n);
}

enum : int { ROLE_RELATIVE = Qt::UserRole + 1 };  // the file's folder below the folder it came with

QString figure(const std::optional<double>& value, int nDecimals)
{
    return value ? QString::number(*value, 'f', nDecimals) : QString();
}

}  // namespace

CBatchWnd::CBatchWnd(std::function<BatchOptions()> currentOptions, std::function<QStringList()> openFiles,
                     QWidget* pParent)
    : QDialog(pParent), m_currentOptions(std::move(currentOptions)), m_openFiles(std::move(openFiles)),
      m_pHost(std::make_unique<CSusieHost>())
{
    setWindowTitle(LoadStringId(IDS_BATCH_TITLE));
    setAcceptDrops(true);
    // Loaded once and used by every run of this window; the engine's workers call it through
    // loadOther, one picture at a time.
    m_pHost->LoadPlugins(false, QString());

    auto* pLayout = new QVBoxLayout(this);
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(makeInputs(), 3);
    auto* pRight = new QVBoxLayout;
    pRight->addWidget(makeRules());
    pRight->addWidget(makeOutput());
    pTop->addLayout(pRight, 2);
    pLayout->addLayout(pTop);

    auto* pRunRow = new QHBoxLayout;
    m_pRun = new QPushButton(LoadStringId(IDS_BATCH_RUN), this);
    m_pRun->setObjectName(QStringLiteral("run"));
    m_pCancel = new QPushButton(LoadStringId(IDS_BATCH_CANCEL), this);
    m_pCancel->setEnabled(false);
    m_pTotalBar = new QProgressBar(this);
    m_pFileBar = new QProgressBar(this);
    SetAccessibleTexts(m_pTotalBar, ACC_BATCH_TOTAL_BAR);
    SetAccessibleTexts(m_pFileBar, ACC_BATCH_FILE_BAR);
    m_pProgressText = new QLabel(this);
    pRunRow->addWidget(m_pRun);
    pRunRow->addWidget(m_pCancel);
    pRunRow->addWidget(m_pTotalBar, 2);
    pRunRow->addWidget(m_pFileBar, 1);
    pRunRow->addWidget(m_pProgressText);
    pLayout->addLayout(pRunRow);

    // Nine columns, which the header text and the cells built in onResult must match in number and
    // order.
    m_pReportTable = new QTableWidget(0, 9, this);
    m_pReportTable->setHorizontalHeaderLabels(LoadStringId(IDS_BATCH_COLUMNS).split(u'\n'));
    m_pReportTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pReportTable->horizontalHeader()->setStretchLastSection(true);
    SetAccessibleTexts(m_pReportTable, ACC_BATCH_REPORT);
    pLayout->addWidget(m_pReportTable, 1);
    auto* pTotalRow = new QHBoxLayout;
    m_pTotals = new QLabel(this);
    m_pSaveCsv = new QPushButton(LoadStringId(IDS_BATCH_SAVE_CSV), this);
    // Enabled by onFinished once there is a row to save.
    m_pSaveCsv->setEnabled(false);
    pTotalRow->addWidget(m_pTotals, 1);
    pTotalRow->addWidget(m_pSaveCsv);
    pLayout->addLayout(pTotalRow);

    connect(m_pRun, &QPushButton::clicked, this, [this] { Start(); });
    connect(m_pCancel, &QPushButton::clicked, this, &CBatchWnd::Cancel);
    connect(m_pSaveCsv, &QPushButton::clicked, this, &CBatchWnd::saveCsv);
    resize(980, 640);
}

CBatchWnd::~CBatchWnd()
{
    // The workers call back into this window and use its plug-in host, so they must have ended
    // before the members go. Cancelling first limits the wait to the pictures being worked on.
    Cancel();
    waitForEngine();
}

QWidget* CBatchWnd::makeInputs()
{
    auto* pBox = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pBox);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pInputList = new QTreeWidget(pBox);
    m_pInputList->setHeaderLabels(LoadStringId(IDS_BATCH_LIST_COLUMNS).split(u'\n'));
    m_pInputList->setRootIsDecorated(false);
    m_pInputList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetAccessibleTexts(m_pInputList, ACC_BATCH_INPUTS);
    pLayout->addWidget(m_pInputList, 1);
    auto* pButtons = new QHBoxLayout;
    auto* pAddFiles = new QPushButton(label(IDS_BATCH_INPUT_LABELS, 0), pBox);
    auto* pAddFolder = new QPushButton(label(IDS_BATCH_INPUT_LABELS, 1), pBox);
    auto* pAddOpen = new QPushButton(LoadStringId(IDS_BATCH_ADD_OPEN), pBox);
    auto* pRemove = new QPushButton(label(IDS_BATCH_INPUT_LABELS, 2), pBox);
    m_pRecursive = new QCheckBox(label(IDS_BATCH_INPUT_LABELS, 3), pBox);
    for (QWidget* pWidget : {static_cast<QWidget*>(pAddFiles), static_cast<QWidget*>(pAddFolder),
                             static_cast<QWidget*>(pAddOpen), static_cast<QWidget*>(pRemove),
                             static_cast<QWidget*>(m_pRecursive)})
        pButtons->addWidget(pWidget);
    pLayout->addLayout(pButtons);
    connect(pAddFiles, &QPushButton::clicked, this, [this] {
        AddInputs(QFileDialog::getOpenFileNames(this, label(IDS_BATCH_INPUT_LABELS, 0)));
    });
    connect(pAddFolder, &QPushButton::clicked, this, [this] {
        const QString strFolder = QFileDialog::getExistingDirectory(this, label(IDS_BATCH_INPUT_LABELS, 1));
        // A dialog that was cancelled gives an empty path.
        if (!strFolder.isEmpty())
            AddInputs({strFolder});
    });
    connect(pAddOpen, &QPushButton::clicked, this, [this] { AddInputs(m_openFiles()); });
    // Deleting an item also takes it out of the list. A run under way has its own copy of the
    // files and is not affected.
    connect(pRemove, &QPushButton::clicked, this, [this] { qDeleteAll(m_pInputList->selectedItems()); });
    return pBox;
}

QWidget* CBatchWnd::makeRules()
{
    auto* pBox = new QWidget(this);
    auto* pGrid = new QGridLayout(pBox);
    pGrid->setContentsMargins(0, 0, 0, 0);
    m_pRule = new QButtonGroup(pBox);
    // The ids are what CollectOptions reads: 0 the parameters as given, 1 a target size, 2 a
    // butteraugli distance, 3 an SSIM. The lines of the label text must keep this order.
    for (int i = 0; i < 4; ++i) {
        auto* pButton = new QRadioButton(label(IDS_BATCH_RULES, i), pBox);
        m_pRule->addButton(pButton, i);
        pGrid->addWidget(pButton, i, 0);
    }
    m_pRule->button(0)->setChecked(true);
    m_pTargetSize = new QLineEdit(QStringLiteral("200KB"), pBox);
    m_pButteraugli = new QDoubleSpinBox(pBox);
    m_pButteraugli->setRange(0.1, 20);
    m_pButteraugli->setSingleStep(0.1);
    m_pButteraugli->setValue(kNoLossLimit);
    m_pSsim = new QDoubleSpinBox(pBox);
    m_pSsim->setDecimals(4);
    m_pSsim->setRange(0.5, 1);
    m_pSsim->setSingleStep(0.001);
    m_pSsim->setValue(0.99);
    pGrid->addWidget(m_pTargetSize, 1, 1);
    pGrid->addWidget(m_pButteraugli, 2, 1);
    pGrid->addWidget(m_pSsim, 3, 1);
    pGrid->addWidget(new QLabel(label(IDS_BATCH_OUTPUT_LABELS, 9), pBox), 4, 0);
    m_pOutputSize = new QLineEdit(pBox);
    m_pOutputSize->setObjectName(QStringLiteral("outputSize"));
    pGrid->addWidget(m_pOutputSize, 4, 1);
    return pBox;
}

QWidget* CBatchWnd::makeOutput()
{
    auto* pBox = new QWidget(this);
    auto* pGrid = new QGridLayout(pBox);
    pGrid->setContentsMargins(0, 0, 0, 0);
    // The label text is used by line number: 0 to 4 and 8 here, 5 to 7 for the choices about
    // existing files, and 9 in makeRules. A line inserted in the middle would shift the others.
    pGrid->addWidget(new QLabel(label(IDS_BATCH_OUTPUT_LABELS, 0), pBox), 0, 0);
    m_pOutputFolder = new QLineEdit(pBox);
    m_pOutputFolder->setObjectName(QStringLiteral("outputFolder"));
    pGrid->addWidget(m_pOutputFolder, 0, 1);
    auto* pBrowse = new QPushButton(label(IDS_BATCH_OUTPUT_LABELS, 1), pBox);
    pGrid->addWidget(pBrowse, 0, 2);
    pGrid->addWidget(new QLabel(label(IDS_BATCH_OUTPUT_LABELS, 2), pBox), 1, 0);
    // Starts with the default of BatchOptions, so the window follows when that default changes.
    m_pPattern = new QLineEdit(BatchOptions().strPattern, pBox);
    m_pPattern->setObjectName(QStringLiteral("pattern"));
    pGrid->addWidget(m_pPattern, 1, 1, 1, 2);
    m_pKeepTime = new QCheckBox(label(IDS_BATCH_OUTPUT_LABELS, 3), pBox);
    pGrid->addWidget(m_pKeepTime, 2, 0, 1, 3);
    pGrid->addWidget(new QLabel(label(IDS_BATCH_OUTPUT_LABELS, 4), pBox), 3, 0, 1, 3);
    m_pExisting = new QButtonGroup(pBox);
    auto* pExistingRow = new QHBoxLayout;
    // The ids stand for Ask, Skip and Replace in that order, as CollectOptions reads them.
    for (int i = 0; i < 3; ++i) {
        auto* pButton = new QRadioButton(label(IDS_BATCH_OUTPUT_LABELS, 5 + i), pBox);
        m_pExisting->addButton(pButton, i);
        pExistingRow->addWidget(pButton);
    }
    m_pExisting->button(0)->setChecked(true);
    pGrid->addLayout(pExistingRow, 4, 0, 1, 3);
    m_pScores = new QCheckBox(label(IDS_BATCH_OUTPUT_LABELS, 8), pBox);
    m_pScores->setChecked(true);
    pGrid->addWidget(m_pScores, 5, 0, 1, 3);
    connect(pBrowse, &QPushButton::clicked, this, [this] {
        const QString strFolder = QFileDialog::getExistingDirectory(this, label(IDS_BATCH_OUTPUT_LABELS, 0),
                                                                    m_pOutputFolder->text());
        if (!strFolder.isEmpty())
            m_pOutputFolder->setText(strFolder);
    });
    return pBox;
}

void CBatchWnd::AddInputs(const QStringList& paths)
{
    // A file already listed (open in two tabs, or dropped again) stays one row.
    QSet<QString> listed;
    // Compares the paths as they were found. Two spellings of one file can both be listed here;
    // AddFile merges them when the run starts.
    for (int i = 0; i < m_pInputList->topLevelItemCount(); ++i)
        listed.insert(m_pInputList->topLevelItem(i)->data(0, Qt::UserRole).toString());
    for (const QString& strPath : paths) {
        // A folder's files are listed one by one, each with its place below the folder.
        CBatchPlan plan;
        // The root stands in for the output folder, which may not be chosen yet. A file two
        // folders down gets /a/b, and cutting the first character below leaves a/b to be joined to
        // the real folder in Start; a file given directly leaves nothing.
        plan.Add({strPath}, m_pRecursive->isChecked(), QStringLiteral("/"));
        for (const BatchItem& item : plan.GetItems()) {
            if (listed.contains(item.strSource))
                continue;
            listed.insert(item.strSource);
            const QFileInfo info(item.strSource);
            // Read from the header, without decoding; the column stays empty for pictures Qt
            // cannot measure.
            const QSize size = QImageReader(item.strSource).size();
            auto* pItem = new QTreeWidgetItem(m_pInputList);
            pItem->setText(0, info.fileName());
            pItem->setToolTip(0, item.strSource);
            pItem->setText(1, FormatSize(uint64_t(info.size())));
            pItem->setText(2, size.isValid() ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()) : QString());
            pItem->setData(0, Qt::UserRole, item.strSource);
            pItem->setData(0, ROLE_RELATIVE, item.strOutputFolder.mid(1));
        }
    }
}

bool CBatchWnd::CollectOptions(BatchOptions& options)
{
    // Begins with the caller's current options and replaces what the window has fields for; the
    // rest, such as the JPEG parameters, stays as given. After a return of false, options is
    // partly filled and must not be used.
    options = m_currentOptions();
    options.nRule = m_pRule->checkedId() == 0   ? BatchRule::Params
                    : m_pRule->checkedId() == 1 ? BatchRule::TargetSize
                                                : BatchRule::TargetScore;
    // The size is parsed just when its rule is chosen, so a bad text in an unused field does not
    // stop the run.
    if (options.nRule == BatchRule::TargetSize && !ParseTargetSize(m_pTargetSize->text(), options.nTargetBytes)) {
        VlmMessageBox(IDS_BATCH_BAD_SIZE);
        return false;
    }
    // Zero is what makes the score search go by SSIM. It has to be set, because the default of
    // BatchOptions is 1.0 and would select the butteraugli distance.
    options.dMaxButteraugli = m_pRule->checkedId() == 2 ? m_pButteraugli->value() : 0;
    options.dMinSsim = m_pSsim->value();
    // Left empty, the size is the shown picture's, like the other parameters.
    if (!m_pOutputSize->text().trimmed().isEmpty()) {
        const std::optional<OutputSize> outputSize = ParseOutputSize(m_pOutputSize->text());
        if (!outputSize) {
            VlmMessageBox(IDS_BATCH_BAD_SIZE);
            return false;
        }
        options.outputSize = *outputSize;
    }
    options.strOutputFolder = m_pOutputFolder->text().trimmed();
    if (options.strOutputFolder.isEmpty()) {
        VlmMessageBox(IDS_BATCH_NO_OUTPUT);
        return false;
    }
    options.strPattern = m_pPattern->text();
    // Tested here because Start and the engine each build their pattern from this text.
    if (!CNamePattern(options.strPattern).IsValid()) {
        VlmMessageBox(IDS_BATCH_BAD_PATTERN);
        return false;
    }
    options.bKeepTime = m_pKeepTime->isChecked();
    options.bScores = m_pScores->isChecked();
    options.nExisting = m_pExisting->checkedId() == 0   ? ExistingOutput::Ask
                        : m_pExisting->checkedId() == 1 ? ExistingOutput::Skip
                                                        : ExistingOutput::Replace;
    return true;
}

bool CBatchWnd::Start()
{
    BatchOptions options;
    // A running batch is tested for first, so a second call neither shows messages nor touches the
    // engine in use.
    if (IsRunning() || !CollectOptions(options))
        return false;
    CBatchPlan plan;
    // The plan is built afresh at each start, since the output folder may have changed after the
    // files were listed. With the folder out and the place a/b, the file goes to out/a/b.
    for (int i = 0; i < m_pInputList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pItem = m_pInputList->topLevelItem(i);
        const QString strRelative = pItem->data(0, ROLE_RELATIVE).toString();
        plan.AddFile(pItem->data(0, Qt::UserRole).toString(),
                     strRelative.isEmpty() ? options.strOutputFolder : options.strOutputFolder + u'/' + strRelative);
    }
    if (plan.GetItems().empty()) {
        VlmMessageBox(IDS_BATCH_NOTHING);
        return false;
    }
    // Must come before the engine is made: a possible hit on a source refuses the whole batch,
    // with the sources concerned named.
    const QStringList overwrites = plan.FindOverwrites(CNamePattern(options.strPattern));
    if (!overwrites.isEmpty()) {
        VlmMessageBox(LoadStringId(IDS_BATCH_REFUSED).arg(overwrites.join(u'\n')));
        return false;
    }

    // Clears what the last run left, so that its rows do not mix with the new ones in the table or
    // the CSV.
    m_report = CBatchReport();
    m_pReportTable->setRowCount(0);
    m_pTotals->clear();
    m_nFiles = plan.GetItems().size();
    m_nDone = 0;
    m_nFilePercent = 0;
    m_timer.start();
    CBatchEngine::Callbacks callbacks;
    // Called on the workers: everything they tell goes to this window's thread.
    callbacks.onResult = [this](size_t nIndex, const BatchResult& result) {
        // The result is captured by value, as the reference ends with the callback while the
        // queued call runs later.
        QMetaObject::invokeMethod(this, [this, nIndex, result] { onResult(nIndex, result); }, Qt::QueuedConnection);
    };
    callbacks.onProgress = [this](size_t nIndex, int nPercent) {
        QMetaObject::invokeMethod(this, [this, nIndex, nPercent] { onProgress(nIndex, nPercent); },
                                  Qt::QueuedConnection);
    };
    // Not queued like the two above: the worker needs the answer before it can go on, so it waits
    // in this call.
    callbacks.askReplace = [](const QString& strOutput) {
        return VlmMessageBox(LoadStringId(IDS_BATCH_ASK_REPLACE).arg(strOutput), MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    // The plain pointer holds for the whole run, since the destructor waits for the engine before
    // the host is destroyed.
    CSusieHost* pHost = m_pHost.get();
    callbacks.loadOther = [pHost](CDib& image, const QString& strPath) { return pHost->LoadImage(&image, strPath); };
    m_pEngine = std::make_unique<CBatchEngine>(options, plan.GetItems(), callbacks);
    // Set once by hand, as changeEvent tells the engine about later changes of activation but not
    // about the present state.
    m_pEngine->SetIdle(!isActiveWindow());
    // Must be cleared before the thread starts. Cleared afterwards, it could wipe out the true of
    // a very short run, and waitForEngine would loop without end.
    m_bEnded = false;
    m_pThread = std::make_unique<std::thread>([this] {
        m_pEngine->Run();
        // Set before onFinished is queued, so that onFinished finds the run ended. The call is
        // queued because a thread cannot join itself. The window remains valid up to this lambda's
        // end, as waitForEngine joins before the window goes.
        m_bEnded = true;
        QMetaObject::invokeMethod(this, [this] { onFinished(); }, Qt::QueuedConnection);
    });
    m_pRun->setEnabled(false);
    m_pCancel->setEnabled(true);
    m_pSaveCsv->setEnabled(false);
    updateProgress();
    return true;
}

void CBatchWnd::Cancel()
{
    // Just asks the workers to stop and returns at once; there is no engine between runs.
    if (m_pEngine)
        m_pEngine->Cancel();
}

void CBatchWnd::waitForEngine()
{
    if (!m_pThread)
        return;
    // A worker may be asking on this thread whether to replace a file. The
    // events may end the run themselves (onFinished).
    while (!m_bEnded)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // onFinished, run from the events above, comes back into this method and may already have
    // joined and freed everything. Without this second test the join would go through a null
    // pointer.
    if (!m_pThread)
        return;
    // The thread goes before the engine, because its function uses the engine until Run returns.
    m_pThread->join();
    m_pThread.reset();
    m_pEngine.reset();
}

void CBatchWnd::onResult(size_t nIndex, const BatchResult& result)
{
    // The report keeps the order of the batch by index, while the table below gets its rows in the
    // order the files finish.
    m_report.Set(nIndex, result);
    ++m_nDone;
    m_nFilePercent = 0;
    const int nRow = m_pReportTable->rowCount();
    m_pReportTable->insertRow(nRow);
    const bool bDone = result.nStatus == BatchResult::Status::Done;
    // The number of the status picks the line, so the text must list Done, Skipped and Failed in
    // the order of the enum.
    const QString strStatus = label(IDS_BATCH_STATUS, int(result.nStatus));
    // Sizes, change and quality stay empty for a file that was not written, since their zeros
    // would read as measured values. The scores are shown whenever they were measured.
    const QStringList cells{
        QFileInfo(result.strSource).fileName(),
        GroupDigits(result.nSourceSize),
        bDone ? GroupDigits(result.nOutputSize) : QString(),
        bDone ? CBatchReport::FormatChange(result.nSourceSize, result.nOutputSize) : QString(),
        bDone ? QString::number(result.nQuality) : QString(),
        figure(result.ssim, 4),
        figure(result.butteraugli, 2),
        QString::number(result.dSeconds, 'f', 2),
        result.strMessage.isEmpty() ? strStatus : strStatus + QStringLiteral(": ") + result.strMessage,
    };
    for (int i = 0; i < int(cells.size()); ++i) {
        auto* pCell = new QTableWidgetItem(cells[i]);
        // Columns 1 to 7 hold figures and are aligned right; the name and the status keep the
        // default.
        if (i > 0 && i < 8)
            pCell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pReportTable->setItem(nRow, i, pCell);
    }
    // Shows the full path of the file written, or of the source when nothing was.
    m_pReportTable->item(nRow, 0)->setToolTip(result.strOutput.isEmpty() ? result.strSource : result.strOutput);
    m_pTotals->setText(m_report.FormatTotals());
    updateProgress();
}

void CBatchWnd::onProgress(size_t /*nIndex*/, int nPercent)
{
    // One bar serves all workers, so with several of them it shows whichever reported last and can
    // jump back.
    m_nFilePercent = nPercent;
    updateProgress();
}

void CBatchWnd::onFinished()
{
    // The thread has set m_bEnded by now, so this is a short join; after a close that already
    // waited, it returns at once.
    waitForEngine();
    m_pRun->setEnabled(true);
    m_pCancel->setEnabled(false);
    // The rows of a cancelled run can be saved too.
    m_pSaveCsv->setEnabled(m_report.GetTotals().nFiles > 0);
    m_pFileBar->setValue(0);
    m_pProgressText->clear();
    m_pTotals->setText(m_report.FormatTotals());
}

void CBatchWnd::updateProgress()
{
    m_pTotalBar->setRange(0, int(m_nFiles));
    m_pTotalBar->setValue(int(m_nDone));
    m_pFileBar->setValue(m_nFilePercent);
    QString strLeft = QStringLiteral("--:--");
    // Before the first result there is no average to go by, and the division would be by zero.
    if (m_nDone > 0) {
        // Three of 12 files in 60 s leave 60 * 9 / 3 = 180 s, shown as 0:03:00. The elapsed time
        // already reflects the workers running side by side. The cap is 23:59:59, because QTime
        // starts again at zero after a day.
        const qint64 nLeft = m_timer.elapsed() * qint64(m_nFiles - m_nDone) / qint64(m_nDone);
        strLeft = QTime(0, 0).addMSecs(int(std::min<qint64>(nLeft, 86399000))).toString(QStringLiteral("H:mm:ss"));
    }
    m_pProgressText->setText(LoadStringId(IDS_BATCH_PROGRESS).arg(m_nDone).arg(m_nFiles).arg(strLeft));
}

void CBatchWnd::saveCsv()
{
    const QString strPath = QFileDialog::getSaveFileName(this, LoadStringId(IDS_BATCH_SAVE_CSV), QString(),
                                                         LoadStringId(IDS_BATCH_CSV_FILTER));
    if (strPath.isEmpty())
        return;
    // QSaveFile puts the new file in place at commit, so a failure in one of the three steps
    // leaves an existing file as it was.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_report.ToCsv()) < 0 || !file.commit())
        VlmMessageBox(LoadStringId(IDS_BATCH_WRITE_ERROR).arg(strPath));
}

void CBatchWnd::changeEvent(QEvent* pEvent)
{
    // Normal priority while the user looks at the batch, idle behind the pictures otherwise.
    if (pEvent->type() == QEvent::ActivationChange && m_pEngine)
        m_pEngine->SetIdle(!isActiveWindow());
    QDialog::changeEvent(pEvent);
}

void CBatchWnd::closeEvent(QCloseEvent* pEvent)
{
    // In this order the wait lasts no longer than the pictures being worked on. Events go on being
    // handled meanwhile, so a question about replacing a file can still be answered.
    Cancel();
    waitForEngine();
    QDialog::closeEvent(pEvent);
}

void CBatchWnd::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Accepts all links at this point; dropEvent picks out those that are local files or folders.
    if (pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
}

void CBatchWnd::dropEvent(QDropEvent* pEvent)
{
    QStringList paths;
    for (const QUrl& url : pEvent->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // Dropped paths take the same way as those from the buttons, so folders are opened up and
    // listed files are not repeated.
    AddInputs(paths);
    pEvent->acceptProposedAction();
}
