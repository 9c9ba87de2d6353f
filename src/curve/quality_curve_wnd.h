#pragma once
// A dock of the main window, or floating beside it: the size curve of the
// shown picture under its current sampling, progressive and grayscale
// settings, filling in from real compressions, and a target size whose
// highest fitting quality is found and set on the quality bar.
#include "sizing/quality_sizes.h"

#include <QDockWidget>

#include <cstdint>
#include <functional>

class CCurvePlot;
class CVellumineDoc;
class ImageEntry;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CQualityCurveWnd : public QDockWidget {
    Q_OBJECT
public:
    // currentParams: what the main window shows now; setQuality moves its
    // quality bar (and so starts the job). The document outlives the window.
    CQualityCurveWnd(CVellumineDoc& doc, std::function<JpegParams()> currentParams,
                     std::function<void(int)> setQuality, QWidget* pParent = nullptr);
    ~CQualityCurveWnd() override;

    CCurvePlot* GetPlot() const { return m_pPlot; }
    QLineEdit* GetTargetEdit() const { return m_pTargetEdit; }
    QPushButton* GetFindButton() const { return m_pFindButton; }
    QPushButton* GetCancelButton() const { return m_pCancelButton; }
    QString GetResultText() const;
    QString GetProgressText() const;

signals:
    // It left the dock by its button or a double click, where it was docked;
    // a window dragged out stays where it is dropped.
    void FloatedInPlace();

protected:
    bool event(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    // Follows the document: another picture or other parameters draw another
    // curve, and drop the answer found for the one before. True for those.
    bool Refresh();
    // Measures what the shown picture lacks, while the window is up.
    void Measure();
    // The sizes changed with the metadata rule: measured again, and a search
    // running starts over.
    void OnSizesForgotten();
    void Search(ImageEntry* pEntry);
    // Ends the window's search, if one runs, saying so.
    void StopSearch();
    void ShowProgress();
    void OnMeasured(ImageEntry* pEntry, const SizeKey& key, int nQuality);
    void OnSearchEnded(ImageEntry* pEntry, const SizeKey& key, int nAnswer);
    void OnCancelOrResume();
    void OnFind();
    bool IsShown(const ImageEntry* pEntry, const SizeKey& key) const;

    CVellumineDoc& m_doc;
    std::function<JpegParams()> m_currentParams;
    std::function<void(int)> m_setQuality;
    const ImageEntry* m_pEntry = nullptr;  // compared only: it may be gone
    SizeKey m_key{};
    uint64_t m_nTarget = 0;
    bool m_bSearching = false;  // a search of this window runs for m_pEntry and m_key
    bool m_bDoubleClicked = false;  // within the double click that toggles floating

    CCurvePlot* m_pPlot;
    QProgressBar* m_pProgress;
    QPushButton* m_pCancelButton;
    QLineEdit* m_pTargetEdit;
    QPushButton* m_pFindButton;
    QLabel* m_pResult;
};
