#pragma once
// The size of the compressed file against the quality, 1 to 100, from the
// sizes measured so far; the SSIM of the results the user looked at on a
// second axis; the current quality and the target size marked. A point is
// taken by a click, or chosen with the arrow keys and taken with Enter.
#include "sizing/quality_sizes.h"

#include <QWidget>

#include <cstdint>

class CCurvePlot : public QWidget {
    Q_OBJECT
public:
    explicit CCurvePlot(QWidget* pParent = nullptr);

    // nTarget 0: no target line.
    void SetData(const CQualitySizes& sizes, int nCurrentQuality, uint64_t nTarget);
    const CQualitySizes& GetSizes() const { return m_sizes; }
    // Where the point of a measured quality is drawn; for tests too.
    QPointF PointOf(int nQuality) const;
    // The measured quality whose point is nearest to pt, within a few pixels
    // across; 0 for none.
    int QualityAt(const QPointF& pt) const;
    // The measured quality the keys have chosen; 0 for none.
    int GetSelectedQuality() const { return m_nSelected; }
    // What the pointer's tip, and a screen reader, say of a measured quality.
    QString ReadOut(int nQuality) const;

    QSize sizeHint() const override { return {560, 320}; }
    QSize minimumSizeHint() const override { return {320, 200}; }

signals:
    void QualityClicked(int nQuality);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    class CAccessible;

    QRectF PlotRect() const;
    double XOf(int nQuality) const;
    double YOfSize(uint64_t nSize) const;
    double YOfSsim(double dSsim) const;
    // The axes' ranges from what is known now.
    void UpdateRanges();
    // The measured quality nearest nQuality, the lower of two as near; 0 for none.
    int NearestKnown(int nQuality) const;
    // Where key nKey moves the keys' choice; 0 for a key that does not move it.
    int QualityForKey(int nKey) const;
    void Select(int nQuality);

    CQualitySizes m_sizes;
    int m_nCurrent = 0;
    uint64_t m_nTarget = 0;
    uint64_t m_nSizeTop = 1;  // the size axis runs 0 to this
    double m_dSsimBottom = 0.9;  // the SSIM axis runs this to 1
    bool m_bHasSsim = false;
    int m_nSelected = 0;  // measured, or 0
};
