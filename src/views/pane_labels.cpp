/*
 * Draws boxed white text over a pane: short labels, and a legend of colour swatches for the
 * difference views. Both drawing functions size their box from the metrics of a font scaled to
 * device pixels, leave the painter's state as they found it and return the box. DiffLegendStops
 * supplies the legend's rows, and an empty list means no legend.
 */
#include "views/pane_labels.h"

#include "resources/string_table.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintDevice>

#include <algorithm>
#include <span>

namespace {

// The painter counts device pixels: text keeps the size it has on the screen.
QFont screenFont(const QPainter& dc)
{
    QFont font = dc.font();
    const qreal rDpr = dc.device() ? dc.device()->devicePixelRatioF() : 1;
    // A font sized in pixels reports a point size of -1, so whichever unit is in use gets scaled:
    // 9 points become 18 at a ratio of 2.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * rDpr);
    else
        font.setPixelSize(qRound(font.pixelSize() * rDpr));
    return font;
}

constexpr QRgb kBox = qRgb(24, 24, 28);

}  // namespace

QRect DrawPaneLabel(QPainter& dc, const QRect& rcClient, const QString& strText, LabelPlace place, int nCentreX)
{
    dc.save();
    dc.setFont(screenFont(dc));
    const QFontMetrics fm(dc.font());
    // A font height of 16 gives a pad of 5 and a box 21 high.
    const int nPad = fm.height() / 4 + 1;
    const QSize size(fm.horizontalAdvance(strText) + 2 * nPad, fm.height() + nPad);
    QPoint pt(rcClient.left() + nPad, rcClient.top() + nPad);
    // Centred on nCentreX but kept inside the pane: in columns 0 to 199, a box 60 wide centred on
    // 190 moves from 160 to 139. The inner max keeps the upper bound from falling below the lower,
    // which std::clamp requires; a pane narrower than the box gets it at its left edge.
    if (place == LabelPlace::TopAt)
        pt.setX(std::clamp(nCentreX - size.width() / 2, rcClient.left(),
                           std::max(rcClient.left(), rcClient.right() - size.width())));
    else if (place == LabelPlace::BottomLeft)
        pt.setY(rcClient.bottom() - nPad - size.height());
    const QRect rcBox(pt, size);
    dc.fillRect(rcBox, QColor(kBox));
    dc.setPen(Qt::white);
    dc.drawText(rcBox, Qt::AlignCenter, strText);
    dc.restore();
    return rcBox;
}

QString DiffViewLabel(DiffView view)
{
    QString strName;
    switch (view) {
    case DiffView::Off: return {};
    case DiffView::FalseColour: strName = LoadStringId(IDS_DIFF_FALSE_COLOUR_NAME); break;
    case DiffView::HeatMap: strName = LoadStringId(IDS_DIFF_HEAT_NAME); break;
    // A factor of 4 reads "x4".
    default: strName = QStringLiteral("x%1").arg(DiffFactor(view)); break;
    }
    return LoadStringId(IDS_DIFF_LABEL).arg(strName);
}

std::span<const LegendStop> DiffLegendStops(DiffView view)
{
    // Magnitudes of the largest channel's difference, and butteraugli distances.
    static const LegendStop kMagnitudes[] = {{0, "0"},   {2, "2"},   {4, "4"},  {8, "8"},
                                             {16, "16"}, {32, "32"}, {64, "64+"}};
    static const LegendStop kDistances[] = {{0, "0"}, {0.5f, "0.5"}, {1, "1"}, {2, "2"},
                                            {4, "4"}, {8, "8"},      {16, "16+"}};
    switch (view) {
    case DiffView::FalseColour: return kMagnitudes;
    case DiffView::HeatMap: return kDistances;
    default: return {};
    }
}

QRect DrawDiffLegend(QPainter& dc, const QRect& rcClient, DiffView view)
{
    const std::span<const LegendStop> stops = DiffLegendStops(view);
    if (stops.empty())
        return {};
    const bool bHeat = view == DiffView::HeatMap;
    dc.save();
    dc.setFont(screenFont(dc));
    const QFontMetrics fm(dc.font());
    const int nSwatch = fm.height();
    const int nPad = nSwatch / 4 + 1;
    const QString strHeading = LoadStringId(bHeat ? IDS_LEGEND_BUTTERAUGLI : IDS_LEGEND_MAGNITUDE);
    // Wide enough for the heading and for the widest swatch, gap and text together.
    int nTextWidth = fm.horizontalAdvance(strHeading);
    for (const LegendStop& stop : stops)
        nTextWidth = std::max(nTextWidth, nSwatch + nPad + fm.horizontalAdvance(QString::fromLatin1(stop.pszText)));
    // The heading takes one row: seven stops make eight rows, 138 pixels high with a swatch of 16
    // and a pad of 5.
    const int nRows = 1 + int(stops.size());
    const QRect rcBox(rcClient.left() + nPad, rcClient.bottom() - nPad - nRows * nSwatch - 2 * nPad,
                      nTextWidth + 2 * nPad, nRows * nSwatch + 2 * nPad);
    dc.fillRect(rcBox, QColor(kBox));
    dc.setPen(Qt::white);
    int y = rcBox.top() + nPad;
    dc.drawText(QRect(rcBox.left() + nPad, y, nTextWidth, nSwatch), Qt::AlignLeft | Qt::AlignVCenter, strHeading);
    // Largest at the top, as on a map.
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
        // Moves down first, leaving the top row to the heading.
        y += nSwatch;
        // The magnitudes are whole numbers, so the cast loses nothing; distances stay fractional
        // for stops such as 0.5.
        const QRgb rgb = bHeat ? HeatColour(it->fValue) : FalseColour(int(it->fValue));
        // One pixel less at top and bottom leaves a gap of two between neighbouring swatches.
        dc.fillRect(QRect(rcBox.left() + nPad, y + 1, nSwatch, nSwatch - 2), QColor(rgb));
        dc.drawText(QRect(rcBox.left() + 2 * nPad + nSwatch, y, nTextWidth, nSwatch), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::fromLatin1(it->pszText));
    }
    dc.restore();
    return rcBox;
}
