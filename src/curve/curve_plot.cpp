/*
 * Draws measured file sizes and SSIM scores against quality and lets the user pick a measured
 * point by mouse, keyboard or assistive technology. SetData stores a new state, works out the axis
 * ranges from it and asks for a repaint; the painting and the hit test then share the same
 * coordinate functions, so what is drawn is what is picked. Mouse, keys and the accessible
 * interface meet in Select, which moves the choice and announces it. A quality of 0 stands for no
 * point throughout. Choosing with the keys changes nothing outside the plot until Enter emits
 * QualityClicked, whereas a click chooses and emits at once.
 */
#include "curve/curve_plot.h"

#include "app/format_size.h"
#include "resources/accessible_table.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeftMargin = 78;  // size labels
constexpr int kRightMargin = 58;  // SSIM labels
constexpr int kTopMargin = 24;  // the SSIM axis's name
constexpr int kBottomMargin = 40;  // quality labels and the axis name
// In pixels: how far across a point can be picked, and how far outside the plot area the pointer
// may be.
constexpr double kPickRadius = 8;
constexpr int kPageQualities = 10;  // what PageUp and PageDown move by

const QColor kSizeColour(0x1c, 0x5f, 0xc8);
const QColor kSsimColour(0x2e, 0x8b, 0x3c);
const QColor kCurrentColour(0xd0, 0x30, 0x20);

// The short form of the status bar's size text: "120KB".
QString shortSize(uint64_t nBytes)
{
    // Cuts the text before the first " (", or keeps all of it when there is none.
    return FormatSize(nBytes).section(QStringLiteral(" ("), 0, 0);
}

// A step of 1, 2 or 5 times a power of ten giving about nLines lines up to dTop.
double niceStep(double dTop, int nLines)
{
    // dTop must be above 0 for the logarithm. With 730 and 5 lines the raw step is 146 and the
    // power 100: 100 is too small, so the step is 200, with lines at 0, 200, 400 and 600.
    const double dRaw = dTop / nLines;
    const double dPower = std::pow(10.0, std::floor(std::log10(dRaw)));
    for (double dFactor : {1.0, 2.0, 5.0}) {
        if (dFactor * dPower >= dRaw)
            return dFactor * dPower;
    }
    // Reached when the raw step is more than 5 powers: 730 has the power 100, 500 is too small,
    // and the step becomes 1000.
    return 10 * dPower;
}

}  // namespace

// A chart whose value is the point the keys have chosen.
class CCurvePlot::CAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CAccessible(CCurvePlot* pPlot) : QAccessibleWidget(pPlot, QAccessible::Chart) {}

    static QAccessibleInterface* Factory(const QString& strClass, QObject* pObject)
    {
        auto* pPlot = qobject_cast<CCurvePlot*>(pObject);
        // Null for other objects leaves them to the remaining factories. The exact name is asked
        // for because Qt also tries an object's base class names.
        return pPlot && strClass == QLatin1String("CCurvePlot") ? new CAccessible(pPlot) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        const int nSelected = Plot()->m_nSelected;
        switch (t) {
        case QAccessible::Value:
            return nSelected ? Plot()->ReadOut(nSelected) : QString();
        case QAccessible::Description: {
            // AT-SPI passes the value on as a number only: the read-out goes here too.
            const QString strFixed = QAccessibleWidget::text(t);
            return nSelected ? Plot()->ReadOut(nSelected) + QLatin1Char('\n') + strFixed : strFixed;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The value interface is the second base, at another address than the first: the cast must
        // adjust the pointer before it becomes void*.
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return Plot()->m_nSelected; }
    // Chooses the point; only Enter takes it.
    void setCurrentValue(const QVariant& value) override { Plot()->Select(Plot()->NearestKnown(value.toInt())); }
    QVariant maximumValue() const override { return kMaxSizeQuality; }
    QVariant minimumValue() const override { return kMinSizeQuality; }
    QVariant minimumStepSize() const override { return 1; }

private:
    // Holds because Factory makes this interface for a CCurvePlot alone.
    CCurvePlot* Plot() const { return static_cast<CCurvePlot*>(widget()); }
};

CCurvePlot::CCurvePlot(QWidget* pParent) : QWidget(pParent)
{
    // The static's initialiser runs once, so the factory is installed once however many plots are
    // made.
    static const bool bFactory = [] {
        QAccessible::installFactory(&CAccessible::Factory);
        return true;
    }();
    (void)bFactory;
    // Without tracking, moves arrive only while a button is held, and no tip would follow the
    // pointer.
    setMouseTracking(true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    SetAccessibleTexts(this, ACC_SIZE_PLOT);
}

void CCurvePlot::SetData(const CQualitySizes& sizes, int nCurrentQuality, uint64_t nTarget)
{
    // The keys' choice starts over at a new current quality.
    const bool bNewCurrent = nCurrentQuality != m_nCurrent;
    // The comparison above needs the old m_nCurrent, and NearestKnown below reads the new m_sizes
    // and m_nCurrent, so the order matters.
    m_sizes = sizes;
    m_nCurrent = nCurrentQuality;
    m_nTarget = nTarget;
    // New measurements alone leave the choice where it is. Without focus a reset choice becomes 0,
    // and focusInEvent picks one later.
    if (bNewCurrent || !m_sizes.IsKnown(m_nSelected))
        m_nSelected = hasFocus() ? NearestKnown(m_nCurrent) : 0;
    // After the members it reads, and before the repaint that uses the ranges.
    UpdateRanges();
    update();
}

void CCurvePlot::UpdateRanges()
{
    // Starting at the target keeps its line on the chart even when it is above every measured
    // size.
    uint64_t nLargest = m_nTarget;
    double dLowest = 1;
    m_bHasSsim = false;
    for (int q = kMinSizeQuality; q <= kMaxSizeQuality; ++q) {
        nLargest = std::max(nLargest, m_sizes.Get(q));
        if (const auto& ssim = m_sizes.GetScore(q).ssim) {
            dLowest = std::min(dLowest, *ssim);
            m_bHasSsim = true;
        }
    }
    // A twentieth of headroom: 400000 gives 420000. At least 1, because YOfSize divides by it.
    m_nSizeTop = std::max<uint64_t>(1, nLargest + nLargest / 20);
    // Tenths below 0.9, hundredths above: the steps that tell results apart.
    m_dSsimBottom = dLowest >= 0.9 ? std::floor(dLowest * 100 - 1) / 100 : std::floor(dLowest * 10) / 10;
    // A lowest score of 0.957 starts the axis at 0.94, and 0.87 starts it at 0.8. The upper bound
    // keeps the divisor in YOfSsim above 0; a negative score leaves the axis starting at 0.
    m_dSsimBottom = std::clamp(m_dSsimBottom, 0.0, 0.99);
}

QRectF CCurvePlot::PlotRect() const
{
    // At least 10 pixels each way, so a tiny widget still has a plot area of positive size.
    return QRectF(kLeftMargin, kTopMargin, std::max(10, width() - kLeftMargin - kRightMargin),
                  std::max(10, height() - kTopMargin - kBottomMargin));
}

double CCurvePlot::XOf(int nQuality) const
{
    const QRectF rc = PlotRect();
    // Quality 1 lies on the left edge and 100 on the right, 99 steps apart. In a widget 560 wide
    // the area is 424 wide, so neighbours are about 4.3 pixels apart and quality 50 is at about
    // 288.
    return rc.left() + rc.width() * (nQuality - kMinSizeQuality) / double(kMaxSizeQuality - kMinSizeQuality);
}

double CCurvePlot::YOfSize(uint64_t nSize) const
{
    const QRectF rc = PlotRect();
    // Widget y grows downwards: size 0 is on the bottom edge, m_nSizeTop on the top one.
    return rc.bottom() - rc.height() * double(nSize) / double(m_nSizeTop);
}

double CCurvePlot::YOfSsim(double dSsim) const
{
    const QRectF rc = PlotRect();
    // With the axis starting at 0.8, a score of 0.9 is drawn halfway up.
    return rc.bottom() - rc.height() * (dSsim - m_dSsimBottom) / (1 - m_dSsimBottom);
}

QPointF CCurvePlot::PointOf(int nQuality) const
{
    return {XOf(nQuality), YOfSize(m_sizes.Get(nQuality))};
}

int CCurvePlot::QualityAt(const QPointF& pt) const
{
    int nBest = 0;
    // The best distance starts at the radius and must be beaten, so a point 8 pixels away is not
    // picked, and of two equally near the lower quality wins.
    double dBest = kPickRadius;
    for (int q = kMinSizeQuality; q <= kMaxSizeQuality; ++q) {
        // Across only: a point is picked by its column, wherever the curve is.
        const double d = std::abs(XOf(q) - pt.x());
        if (m_sizes.IsKnown(q) && d < dBest) {
            dBest = d;
            nBest = q;
        }
    }
    // The area is widened by the radius so that points on its edges can be hit from just outside;
    // farther out, over the labels, the answer is 0.
    return PlotRect().adjusted(-kPickRadius, -kPickRadius, kPickRadius, kPickRadius).contains(pt) ? nBest : 0;
}

int CCurvePlot::NearestKnown(int nQuality) const
{
    int nBest = 0;
    for (int q = kMinSizeQuality; q <= kMaxSizeQuality; ++q) {
        // The first known quality is taken as it comes, later ones only when strictly nearer: with
        // 40 and 50 known, 45 gives 40.
        if (m_sizes.IsKnown(q) && (!nBest || std::abs(q - nQuality) < std::abs(nBest - nQuality)))
            nBest = q;
    }
    return nBest;
}

QString CCurvePlot::ReadOut(int nQuality) const
{
    QString strText = tr("品質 %1: %2").arg(nQuality).arg(FormatSize(m_sizes.Get(nQuality)));
    const ImageScore& score = m_sizes.GetScore(nQuality);
    if (!score.IsEmpty())
        strText += QLatin1Char('\n') + FormatScore(score);
    return strText;
}

void CCurvePlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rc = PlotRect();
    const QFontMetrics fm = fontMetrics();
    const QColor gridColour = palette().color(QPalette::Mid);
    const QColor textColour = palette().color(QPalette::Text);

    // Grid and labels: sizes on the left, qualities below.
    // Steps of whole KB or MB, as the labels count.
    const double dUnit = m_nSizeTop >= 1000 * 1024 ? 1024.0 * 1024 : 1024.0;
    // The step is chosen in KB or MB and turned back into bytes. A top of 420000 bytes is about
    // 410 KB, a fifth of that is 82, so the lines are 100 KB apart, from 0 to 400 KB.
    const double dStep = niceStep(double(m_nSizeTop) / dUnit, 5) * dUnit;
    for (double d = 0; d <= double(m_nSizeTop); d += dStep) {
        const double y = YOfSize(uint64_t(d));
        p.setPen(QPen(gridColour, 0.5));
        p.drawLine(QPointF(rc.left(), y), QPointF(rc.right(), y));
        p.setPen(textColour);
        p.drawText(QRectF(0, y - fm.height() / 2.0, kLeftMargin - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   d == 0 ? QStringLiteral("0") : shortSize(uint64_t(d)));
    }
    for (int q : {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) {
        const double x = XOf(q);
        p.setPen(QPen(gridColour, 0.5));
        p.drawLine(QPointF(x, rc.top()), QPointF(x, rc.bottom()));
        p.setPen(textColour);
        p.drawText(QRectF(x - 20, rc.bottom() + 2, 40, fm.height()), Qt::AlignCenter, QString::number(q));
    }
    p.drawText(QRectF(rc.left(), rc.bottom() + fm.height() + 2, rc.width(), fm.height()), Qt::AlignCenter,
               tr("品質"));
    if (m_bHasSsim) {
        p.setPen(kSsimColour);
        // Bottom, middle and top of the axis. The middle can need a third decimal: an axis from
        // 0.93 has 0.965 there.
        for (double d : {m_dSsimBottom, (m_dSsimBottom + 1) / 2, 1.0})
            p.drawText(QRectF(rc.right() + 6, YOfSsim(d) - fm.height() / 2.0, kRightMargin - 6, fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::number(d, 'f', d < 0.995 && d > 0.9 ? 3 : 2));
        p.drawText(QRectF(rc.right() - 20, 0, kRightMargin + 20, rc.top() - fm.height() / 2.0 - 1),
                   Qt::AlignRight | Qt::AlignBottom, QStringLiteral("SSIM"));
    }
    p.setPen(QPen(textColour, 1));
    // The curves below rely on this too, as drawPath fills a path with the current brush.
    p.setBrush(Qt::NoBrush);
    p.drawRect(rc);

    if (m_nTarget) {
        p.setPen(QPen(kCurrentColour, 1, Qt::DashLine));
        p.drawLine(QPointF(rc.left(), YOfSize(m_nTarget)), QPointF(rc.right(), YOfSize(m_nTarget)));
    }
    // A current quality outside the axis, such as the initial 0, gets no line.
    if (kMinSizeQuality <= m_nCurrent && m_nCurrent <= kMaxSizeQuality) {
        p.setPen(QPen(kCurrentColour, 1, Qt::DotLine));
        p.drawLine(QPointF(XOf(m_nCurrent), rc.top()), QPointF(XOf(m_nCurrent), rc.bottom()));
    }

    // The curves through the points known so far.
    QPainterPath sizePath, ssimPath;
    for (int q = kMinSizeQuality; q <= kMaxSizeQuality; ++q) {
        if (m_sizes.IsKnown(q)) {
            const QPointF pt = PointOf(q);
            // The first point must start the path, or the line would come from the origin. Later
            // points are joined straight across qualities not measured yet.
            sizePath.elementCount() ? sizePath.lineTo(pt) : sizePath.moveTo(pt);
        }
        if (const auto& ssim = m_sizes.GetScore(q).ssim) {
            const QPointF pt(XOf(q), YOfSsim(*ssim));
            ssimPath.elementCount() ? ssimPath.lineTo(pt) : ssimPath.moveTo(pt);
        }
    }
    p.setPen(QPen(kSizeColour, 1.5));
    p.drawPath(sizePath);
    p.setPen(QPen(kSsimColour, 1.2));
    p.drawPath(ssimPath);
    p.setPen(Qt::NoPen);
    // The dots come after both curves so that no line covers them. At one quality the size dot is
    // painted over the SSIM dot.
    for (int q = kMinSizeQuality; q <= kMaxSizeQuality; ++q) {
        if (const auto& ssim = m_sizes.GetScore(q).ssim) {
            p.setBrush(kSsimColour);
            p.drawEllipse(QPointF(XOf(q), YOfSsim(*ssim)), 2.5, 2.5);
        }
        if (m_sizes.IsKnown(q)) {
            const bool bCurrent = q == m_nCurrent;
            p.setBrush(bCurrent ? kCurrentColour : kSizeColour);
            p.drawEllipse(PointOf(q), bCurrent ? 4.0 : 2.5, bCurrent ? 4.0 : 2.5);
        }
    }

    if (hasFocus()) {
        // Drawn whatever the style: some draw focus only after a Tab.
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The dots left a solid brush, which would fill the whole widget here.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The radius of 7 leaves the dot inside, 2.5 or 4, visible.
        if (m_nSelected) {
            p.setPen(QPen(textColour, 1.5));
            p.drawEllipse(PointOf(m_nSelected), 7.0, 7.0);
        }
    }
}

void CCurvePlot::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(pEvent);
    if (const int nQuality = QualityAt(pEvent->position())) {
        // Chosen before the signal, so a slot already finds the clicked point in
        // GetSelectedQuality.
        Select(nQuality);
        emit QualityClicked(nQuality);
    }
}

void CCurvePlot::mouseMoveEvent(QMouseEvent* pEvent)
{
    const int nQuality = QualityAt(pEvent->position());
    // Away from the points the tip and the hand cursor of an earlier move must be taken back.
    if (!nQuality) {
        QToolTip::hideText();
        setCursor(Qt::ArrowCursor);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    QToolTip::showText(pEvent->globalPosition().toPoint(), ReadOut(nQuality), this);
}

int CCurvePlot::QualityForKey(int nKey) const
{
    // Without a valid choice the keys start at the measured point nearest the current quality.
    // With nothing measured the result is 0, and keyPressEvent passes the key on.
    const int nFrom = m_sizes.IsKnown(m_nSelected) ? m_nSelected : NearestKnown(m_nCurrent);
    if (!nFrom)
        return 0;
    // The first measured quality from nStart on, stepping by nStep; 0 for none.
    const auto firstFrom = [this](int nStart, int nStep) {
        for (int q = nStart; CQualitySizes::IsQuality(q); q += nStep) {
            if (m_sizes.IsKnown(q))
                return q;
        }
        return 0;
    };
    const int nLowest = firstFrom(kMinSizeQuality, 1);
    const int nHighest = firstFrom(kMaxSizeQuality, -1);
    const auto orElse = [](int nQuality, int nOther) { return nQuality ? nQuality : nOther; };
    switch (nKey) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // At the end of the curve the result is nFrom, not 0: the key still counts as used and the
        // read-out shows again.
        return orElse(firstFrom(nFrom - 1, -1), nFrom);
    case Qt::Key_Right:
    case Qt::Key_Up:
        return orElse(firstFrom(nFrom + 1, 1), nFrom);
    case Qt::Key_PageDown:
        // Moves at least ten qualities, then on to the next measured one. With 30, 42 and 50
        // known, 50 goes to 30, since the search runs down from 40. With only 45 and 50 known
        // nothing is found there, and the lowest, 45, is taken.
        return orElse(firstFrom(std::max(nFrom - kPageQualities, kMinSizeQuality), -1), nLowest);
    case Qt::Key_PageUp:
        return orElse(firstFrom(std::min(nFrom + kPageQualities, kMaxSizeQuality), 1), nHighest);
    case Qt::Key_Home:
        return nLowest;
    case Qt::Key_End:
        return nHighest;
    default:
        return 0;
    }
}

void CCurvePlot::Select(int nQuality)
{
    // An unmeasured quality has no point to show, so the earlier choice stays.
    if (!m_sizes.IsKnown(nQuality))
        return;
    m_nSelected = nQuality;
    update();
    // The same read-out as under the pointer, at the chosen point.
    QToolTip::showText(mapToGlobal(PointOf(nQuality).toPoint()), ReadOut(nQuality), this);
    // The value event carries the bare number; the description event follows because CAccessible
    // puts the read-out into the description as well.
    QAccessibleValueChangeEvent valueChange(this, nQuality);
    QAccessible::updateAccessibility(&valueChange);
    QAccessibleEvent descriptionChange(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&descriptionChange);
}

void CCurvePlot::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    if (bEnter && m_sizes.IsKnown(m_nSelected)) {
        emit QualityClicked(m_nSelected);
        return;
    }
    // Enter without a chosen point falls through to the base class like an unknown key, which
    // leaves it to the parent widget.
    if (const int nQuality = bEnter ? 0 : QualityForKey(pEvent->key())) {
        Select(nQuality);
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void CCurvePlot::focusInEvent(QFocusEvent* pEvent)
{
    // The keys start from the current quality.
    if (!m_sizes.IsKnown(m_nSelected))
        m_nSelected = NearestKnown(m_nCurrent);
    QWidget::focusInEvent(pEvent);
    update();
}

void CCurvePlot::focusOutEvent(QFocusEvent* pEvent)
{
    QWidget::focusOutEvent(pEvent);
    // Removes the frame and the ring. m_nSelected is kept, so the choice is there again when focus
    // returns, unless SetData has reset it.
    update();
}
