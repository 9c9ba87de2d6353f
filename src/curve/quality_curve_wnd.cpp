/*
 * Shows the size curve of the current picture in a dock and searches for the highest quality whose
 * file fits a target size. The document's CSizeProber does the measuring and reports through
 * signals; this window asks for work, and hands the sizes on to the plot. m_pEntry and m_key say
 * which picture and encoding are on display: Refresh sets them, and results for others are
 * dropped. Refresh must therefore come before Measure, which asks with m_key. Curve and search are
 * wanted only while the window is visible, so hiding it cancels both.
 */
#include "curve/quality_curve_wnd.h"

#include "app/format_size.h"
#include "curve/curve_plot.h"
#include "document/vellumine_doc.h"
#include "resources/string_table.h"
#include "sizing/target_search.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

CQualityCurveWnd::CQualityCurveWnd(CVellumineDoc& doc, std::function<JpegParams()> currentParams,
                                   std::function<void(int)> setQuality, QWidget* pParent)
    : QDockWidget(pParent),
      m_doc(doc),
      m_currentParams(std::move(currentParams)),
      m_setQuality(std::move(setQuality)),
      m_pPlot(new CCurvePlot(this)),
      m_pProgress(new QProgressBar(this)),
      m_pCancelButton(new QPushButton(this)),
      m_pTargetEdit(new QLineEdit(this)),
      m_pFindButton(new QPushButton(tr("探す(&F)"), this)),
      m_pResult(new QLabel(this))
{
    setObjectName(QStringLiteral("sizecurve"));
    setWindowTitle(tr("サイズと品質の曲線"));
    // One step for each quality; the maximum is also what %m shows in the progress text.
    m_pProgress->setRange(0, kMaxSizeQuality);
    m_pTargetEdit->setPlaceholderText(tr("例: 300KB, 1.5MB, 250000"));
    m_pResult->setWordWrap(true);
    m_pResult->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* pProgressRow = new QHBoxLayout;
    pProgressRow->addWidget(m_pProgress, 1);
    pProgressRow->addWidget(m_pCancelButton);
    auto* pTargetRow = new QHBoxLayout;
    auto* pTargetLabel = new QLabel(tr("目標サイズ(&T):"), this);
    pTargetLabel->setBuddy(m_pTargetEdit);
    pTargetRow->addWidget(pTargetLabel);
    pTargetRow->addWidget(m_pTargetEdit, 1);
    pTargetRow->addWidget(m_pFindButton);
    auto* pBody = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pBody);
    pLayout->addWidget(m_pPlot, 1);
    pLayout->addLayout(pProgressRow);
    pLayout->addLayout(pTargetRow);
    pLayout->addWidget(m_pResult);
    setWidget(pBody);
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool bFloating) {
        // A dock being dragged floats with the button held down, and nothing is emitted. A double
        // click also has the button down, hence the separate flag.
        if (bFloating && (m_bDoubleClicked || QGuiApplication::mouseButtons() == Qt::NoButton))
            emit FloatedInPlace();
    });

    CSizeProber& prober = m_doc.GetSizing();
    connect(&prober, &CSizeProber::Measured, this, &CQualityCurveWnd::OnMeasured);
    connect(&prober, &CSizeProber::SearchEnded, this, &CQualityCurveWnd::OnSearchEnded);
    // Measuring starts only when the picture or encoding is another one, so a curve the user
    // stopped is not resumed by every change to the entry.
    connect(&m_doc, &CVellumineDoc::EntryChanged, this, [this] {
        if (Refresh())
            Measure();
    });
    connect(&m_doc, &CVellumineDoc::SizesForgotten, this, &CQualityCurveWnd::OnSizesForgotten);
    connect(m_pPlot, &CCurvePlot::QualityClicked, this, [this](int nQuality) { m_setQuality(nQuality); });
    connect(m_pCancelButton, &QPushButton::clicked, this, &CQualityCurveWnd::OnCancelOrResume);
    connect(m_pFindButton, &QPushButton::clicked, this, &CQualityCurveWnd::OnFind);
    connect(m_pTargetEdit, &QLineEdit::returnPressed, this, &CQualityCurveWnd::OnFind);
    // Last, since it fills the widgets made above.
    Refresh();
}

CQualityCurveWnd::~CQualityCurveWnd() = default;

QString CQualityCurveWnd::GetResultText() const
{
    return m_pResult->text();
}

QString CQualityCurveWnd::GetProgressText() const
{
    return m_pProgress->text();
}

bool CQualityCurveWnd::IsShown(const ImageEntry* pEntry, const SizeKey& key) const
{
    // Null is never shown, even when m_pEntry is null too, so without a picture Refresh always
    // reports a change.
    return pEntry && pEntry == m_pEntry && key == m_key;
}

bool CQualityCurveWnd::event(QEvent* pEvent)
{
    // The dock takes its title's double clicks in event(), not in the handler.
    if (pEvent->type() != QEvent::MouseButtonDblClick)
        return QDockWidget::event(pEvent);
    // Set just around the base call, during which the dock floats and topLevelChanged arrives.
    m_bDoubleClicked = true;
    const bool bDone = QDockWidget::event(pEvent);
    m_bDoubleClicked = false;
    return bDone;
}

void CQualityCurveWnd::showEvent(QShowEvent* pEvent)
{
    QDockWidget::showEvent(pEvent);
    Refresh();
    Measure();  // even if the picture was shown before
}

void CQualityCurveWnd::hideEvent(QHideEvent* pEvent)
{
    // Nobody looks at the curve: the processors go back to other work.
    m_doc.GetSizing().CancelCurve();
    StopSearch();
    QDockWidget::hideEvent(pEvent);
}

void CQualityCurveWnd::Measure()
{
    // A hidden window requests nothing, but its progress row is still brought up to date.
    if (ImageEntry* pEntry = m_doc.GetCurrentEntry(); pEntry && isVisible())
        m_doc.GetSizing().RequestCurve(pEntry, m_key);
    ShowProgress();
}

void CQualityCurveWnd::OnSizesForgotten()
{
    Refresh();
    Measure();
    // A search still running for the same picture starts again with the same target. If Refresh
    // found another picture or encoding, it has stopped the search and the flag is false.
    if (ImageEntry* pEntry = m_doc.GetCurrentEntry(); pEntry && m_bSearching)
        Search(pEntry);
}

void CQualityCurveWnd::StopSearch()
{
    // Without a running search the text stays, so hiding the window does not replace a found
    // answer.
    if (!m_bSearching)
        return;
    m_bSearching = false;
    m_doc.GetSizing().CancelSearch();
    m_pResult->setText(LoadStringId(IDS_CURVE_SEARCH_STOPPED));
}

bool CQualityCurveWnd::Refresh()
{
    ImageEntry* pEntry = m_doc.GetCurrentEntry();
    const JpegParams params = m_currentParams();
    const SizeKey key = SizeKey::Of(m_doc.EncodingFor(params));
    const bool bOther = !IsShown(pEntry, key);
    if (bOther) {
        // A stopped search leaves its own message; otherwise the text is about the previous
        // picture and must go.
        if (m_bSearching)
            StopSearch();
        else
            m_pResult->clear();
        m_pEntry = pEntry;
        m_key = key;
    }
    setWindowTitle(pEntry ? tr("サイズと品質の曲線 - ") + pEntry->m_strName
                          : tr("サイズと品質の曲線"));
    m_pFindButton->setEnabled(pEntry != nullptr);
    // m_nTarget is not reset with the picture, so the target line stays for the next one.
    m_pPlot->SetData(pEntry ? pEntry->m_sizes[key] : CQualitySizes(), params.quality, m_nTarget);
    ShowProgress();
    return bOther;
}

void CQualityCurveWnd::ShowProgress()
{
    ImageEntry* pEntry = m_doc.GetCurrentEntry();
    // Counts the plot's own sizes, so SetData has to come before ShowProgress.
    const int nKnown = pEntry ? m_pPlot->GetSizes().GetKnownCount() : 0;
    const bool bPending = pEntry && m_doc.GetSizing().GetPendingCount(pEntry, m_key) > 0;
    m_pProgress->setValue(nKnown);
    // A complete curve is tested first, then a running one; what remains is a curve that was
    // stopped. QProgressBar fills in %v and %m.
    m_pProgress->setFormat(nKnown == kMaxSizeQuality ? tr("全 %m 点を計測しました")
                           : bPending                ? tr("%v / %m 点を計測中")
                                                     : tr("%v / %m 点 (中止)"));
    m_pCancelButton->setText(bPending || nKnown == kMaxSizeQuality ? tr("中止(&S)")
                                                                    : tr("続ける(&R)"));
    m_pCancelButton->setEnabled(pEntry && nKnown < kMaxSizeQuality);
}

void CQualityCurveWnd::OnMeasured(ImageEntry* pEntry, const SizeKey& key, int)
{
    if (!IsShown(pEntry, key))
        return;
    m_pPlot->SetData(pEntry->m_sizes[key], m_currentParams().quality, m_nTarget);
    ShowProgress();
}

void CQualityCurveWnd::OnCancelOrResume()
{
    ImageEntry* pEntry = m_doc.GetCurrentEntry();
    if (!pEntry)
        return;
    // The same test as for the button's text in ShowProgress, so a click does what the button
    // says.
    if (m_doc.GetSizing().GetPendingCount(pEntry, m_key) > 0)
        m_doc.GetSizing().CancelCurve();
    else
        m_doc.GetSizing().RequestCurve(pEntry, m_key);
    ShowProgress();
}

void CQualityCurveWnd::OnFind()
{
    ImageEntry* pEntry = m_doc.GetCurrentEntry();
    uint64_t nTarget = 0;
    if (!pEntry)
        return;
    // Text that cannot be read leaves m_nTarget and a search already running as they are.
    if (!ParseTargetSize(m_pTargetEdit->text(), nTarget)) {
        m_pResult->setText(tr("目標サイズを読み取れません。300KB、1.5MB、250000 のように入力してください。"));
        m_pTargetEdit->setFocus();
        m_pTargetEdit->selectAll();
        return;
    }
    m_nTarget = nTarget;
    Search(pEntry);
}

void CQualityCurveWnd::Search(ImageEntry* pEntry)
{
    // Flag and text are set before StartSearch: when the search ends inside that call,
    // OnSearchEnded must have the last word.
    m_bSearching = true;
    m_pResult->setText(tr("%1 以下になる品質を探しています...").arg(FormatSize(m_nTarget)));
    m_pPlot->SetData(pEntry->m_sizes[m_key], m_currentParams().quality, m_nTarget);
    m_doc.GetSizing().StartSearch(pEntry, m_key, m_nTarget);  // may end at once
}

void CQualityCurveWnd::OnSearchEnded(ImageEntry* pEntry, const SizeKey& key, int nAnswer)
{
    if (!IsShown(pEntry, key))
        return;
    // Cleared before m_setQuality below: should that lead back to Refresh, the answer must not be
    // taken for a search to stop.
    m_bSearching = false;
    const CQualitySizes& sizes = pEntry->m_sizes[key];
    // Negative means the picture could not be compressed, 0 that even quality 1 is over the
    // target; otherwise it is the quality found.
    if (nAnswer < 0) {
        m_pResult->setText(tr("この画像は圧縮できません。"));
    } else if (nAnswer == 0) {
        m_pResult->setText(tr("品質 1 でも %1 になり、目標の %2 を超えます。")
                               .arg(FormatSize(sizes.Get(1)), FormatSize(m_nTarget)));
    } else {
        m_pResult->setText(tr("目標 %1 以下で最も高い品質は %2 です: %3")
                               .arg(FormatSize(m_nTarget))
                               .arg(nAnswer)
                               .arg(FormatSize(sizes.Get(nAnswer))));
        m_setQuality(nAnswer);
    }
    // Drawn after m_setQuality, so the parameters are read again and the mark can move to the new
    // quality.
    m_pPlot->SetData(sizes, m_currentParams().quality, m_nTarget);
    ShowProgress();
}
