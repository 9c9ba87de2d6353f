#include "resources/icons.h"

#include "metrics/difference.h"

#include <QPainter>
#include <QtMath>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>

namespace {

// One palette for every picture, so the buttons, tabs and icon look alike.
const QColor kInk(0x33, 0x3a, 0x44);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperShade(0xdd, 0xe3, 0xea);
const QColor kTextLine(0x9a, 0xa6, 0xb4);
const QColor kFolder(0xf6, 0xc8, 0x4c);
const QColor kFolderBack(0xd9, 0x9e, 0x2b);
const QColor kDisk(0x2f, 0x6f, 0xd0);
const QColor kMetal(0xc4, 0xcb, 0xd3);
const QColor kBoard(0xb9, 0x7a, 0x3e);
const QColor kSky(0x74, 0xbd, 0xf0);
const QColor kHill(0x3f, 0x9e, 0x4a);
const QColor kHillFar(0x2d, 0x76, 0x39);
const QColor kSun(0xff, 0xc8, 0x2e);
const QColor kGlass(0xd8, 0xee, 0xff);
const QColor kHandle(0x6b, 0x48, 0x2a);
const QColor kBeam(0x3c, 0xd0, 0x6e);

using Painter = std::function<void(QPainter&)>;

QImage newCanvas(int nWidth, int nHeight)
{
    // A new QImage holds undefined pixels, so the fill is needed before painting. The
    // premultiplied format is one QPainter draws to quickly.
    QImage image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Lines are drawn on pixel centres (x.5) so that 1-pixel strokes stay sharp.
QPen inkPen(qreal rWidth = 1.0)
{
    QPen pen(kInk, rWidth);
    // Qt's default join is bevelled, which would cut the corners of these small outlines.
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Leaves the ink pen and the fill brush set on p; what is drawn next must choose its own.
void fillOutlined(QPainter& p, const QPainterPath& path, const QColor& fill)
{
    p.setPen(inkPen());
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Draws the edge from the last point back to the first, so callers list each corner once.
    path.closeSubpath();
    return path;
}

// A small landscape (sky, sun, two hills) filling rc; the picture that stands
// for "an image" everywhere. bGray draws it in grey shades.
void drawLandscape(QPainter& p, const QRectF& rc, bool bGray = false)
{
    auto tone = [bGray](const QColor& c) {
        if (!bGray)
            return c;
        // qGray() weighs red, green and blue 11:16:5. The sky (116, 189, 240) gives 5500 / 32 =
        // 171.
        const int nGray = qGray(c.rgb());
        return QColor(nGray, nGray, nGray);
    };
    // Cut to rc by geometry rather than by a clip, which an SVG made from
    // this drawing would not keep.
    QPainterPath frame;
    frame.addRect(rc);
    // The hills start or end a tenth of the width outside rc; intersecting with the frame cuts
    // that off.
    auto fillInside = [&](const QPainterPath& shape, const QColor& colour) {
        p.setBrush(tone(colour));
        p.drawPath(shape.intersected(frame));
    };
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(rc, tone(kSky));
    const qreal w = rc.width();
    const qreal h = rc.height();
    QPainterPath sun;
    // Both radii come from the width, so the sun stays round in a rectangle that is not square.
    sun.addEllipse(QPointF(rc.left() + w * 0.74, rc.top() + h * 0.28), w * 0.14, w * 0.14);
    fillInside(sun, kSun);
    // The far hill is painted first because the near one has to cover its left foot.
    fillInside(polygonPath({QPointF(rc.left() + w * 0.30, rc.bottom()), QPointF(rc.left() + w * 0.68, rc.top() + h * 0.42),
                            QPointF(rc.right() + w * 0.10, rc.bottom())}),
               kHillFar);
    fillInside(polygonPath({QPointF(rc.left() - w * 0.10, rc.bottom()), QPointF(rc.left() + w * 0.30, rc.top() + h * 0.30),
                            QPointF(rc.left() + w * 0.70, rc.bottom())}),
               kHill);
    p.restore();
}

void drawFrameAround(QPainter& p, const QRectF& rc)
{
    p.setPen(inkPen());
    p.setBrush(Qt::NoBrush);
    // Half a unit outwards puts the line on the centres of the pixels just outside rc, so it hides
    // nothing of the picture. For (1, 3, 14, 10) the frame runs from (0.5, 2.5) to (15.5, 13.5),
    // the outer columns of a 16-unit picture.
    p.drawRect(rc.adjusted(-0.5, -0.5, 0.5, 0.5));
}

// A page with a folded top-right corner and, when bLines, lines of text.
void drawPage(QPainter& p, const QRectF& rc, qreal rFold, bool bLines)
{
    const QPainterPath page = polygonPath({rc.topLeft(), QPointF(rc.right() - rFold, rc.top()),
                                           QPointF(rc.right(), rc.top() + rFold), rc.bottomRight(), rc.bottomLeft()});
    fillOutlined(p, page, kPaper);
    // The triangle fills the corner that the page outline leaves out; its long side lies on the
    // page's slanted edge.
    const QPainterPath fold = polygonPath({QPointF(rc.right() - rFold, rc.top()), QPointF(rc.right() - rFold, rc.top() + rFold),
                                           QPointF(rc.right(), rc.top() + rFold)});
    fillOutlined(p, fold, kPaperShade);
    if (!bLines)
        return;
    p.setPen(QPen(kTextLine, 1.0));
    // Lines start below the fold and stop short of the bottom edge. For the 9 x 11 page at 0.5
    // with a fold of 3 they fall at y = 5.5, 7.5 and 9.5, since 11.5 is past the limit of 10.5.
    for (qreal y = rc.top() + rFold + 2; y < rc.bottom() - 1; y += 2)
        p.drawLine(QPointF(rc.left() + 2, y), QPointF(rc.right() - 2, y));
}

void drawClipboard(QPainter& p)
{
    QPainterPath board;
    board.addRoundedRect(QRectF(1.5, 2.5, 11, 12), 1.5, 1.5);
    fillOutlined(p, board, kBoard);
    // The paper lies between board and clip in drawing order, so that the clip overlaps its top
    // edge.
    p.fillRect(QRectF(3, 4, 8, 9), kPaperShade);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(4.5, 1.5, 5, 3), 1, 1);
    fillOutlined(p, clip, kMetal);
}

// --- toolbar buttons, in button order ---

void drawOpen(QPainter& p)
{
    // The back of the folder comes first; the open front flap is drawn over its lower part.
    fillOutlined(p, polygonPath({{0.5, 3.5}, {5.5, 3.5}, {6.5, 4.5}, {12.5, 4.5}, {12.5, 13.5}, {0.5, 13.5}}), kFolderBack);
    fillOutlined(p, polygonPath({{3.5, 7.5}, {15.5, 7.5}, {12.5, 13.5}, {0.5, 13.5}}), kFolder);
}

void drawSaveAs(QPainter& p)
{
    fillOutlined(p, polygonPath({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}), kDisk);
    fillOutlined(p, polygonPath({{4.5, 1.5}, {11.5, 1.5}, {11.5, 5.5}, {4.5, 5.5}}), kMetal);
    p.fillRect(QRectF(9, 2, 2, 3), kInk);
    fillOutlined(p, polygonPath({{3.5, 8.5}, {12.5, 8.5}, {12.5, 14.5}, {3.5, 14.5}}), kPaper);
    p.setPen(QPen(kTextLine, 1.0));
    p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
    p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

void drawCopy(QPainter& p)
{
    // The second page covers part of the first. It is shifted by (5, 4) and ends at y = 15.5, the
    // last pixel row of the picture.
    drawPage(p, QRectF(0.5, 0.5, 9, 11), 3, true);
    drawPage(p, QRectF(5.5, 4.5, 9, 11), 3, true);
}

void drawPaste(QPainter& p)
{
    drawClipboard(p);
    drawPage(p, QRectF(7.5, 6.5, 7, 9), 2, true);
}

void drawZoomViews(QPainter& p)
{
    // The handle goes first so that the rim of the lens covers its inner end.
    p.setPen(QPen(kHandle, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kGlass);
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(QPen(kPaper, 1.2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: from 100
    // to 170 degrees is a highlight at the upper left.
    p.drawArc(QRectF(3.5, 3.5, 6, 6), 100 * 16, 70 * 16);
}

void drawSourcePanes(QPainter& p)
{
    const QRectF rc(1, 3, 14, 10);
    drawLandscape(p, rc);
    drawFrameAround(p, rc);
}

// The landscape in coarse blocks at the left and sharp at the right: a
// progressive picture sharpening scan by scan.
void drawProgressive(QPainter& p)
{
    const QRect rc(1, 3, 14, 10);
    // Drawn at the strip's own resolution, so that the sharp half is sharp there.
    const qreal rScale = p.device()->devicePixelRatioF();
    // Rounded up so that the picture fits at fractional scales: at 1.25, 14 x 10 units are 17.5 x
    // 12.5 pixels and the image gets 18 x 13. With its pixel ratio set, it is still painted and
    // placed in units.
    QImage sharp = newCanvas(qCeil(rc.width() * rScale), qCeil(rc.height() * rScale));
    sharp.setDevicePixelRatio(rScale);
    {
        // The inner scope ends this painter before the image is drawn and its pixels are read.
        QPainter pi(&sharp);
        pi.setRenderHint(QPainter::Antialiasing);
        drawLandscape(pi, QRectF(0, 0, rc.width(), rc.height()));
    }
    p.drawImage(rc.topLeft(), sharp);
    // Each block takes the mean colour of the pixels it covers.
    const int nBlock = 3;
    // With blocks of 3 units up to a seam at 8, the columns start at 0, 3 and 6, and the last is 2
    // wide; the rows start at 0, 3, 6 and 9, and the last is 1 high.
    const int nSeam = 8;
    for (int y = 0; y < rc.height(); y += nBlock)
        for (int x = 0; x < nSeam; x += nBlock) {
            const QRect block = QRect(x, y, std::min(nBlock, nSeam - x), nBlock).intersected(QRect(QPoint(0, 0), rc.size()));
            // Block units become device pixels, widened to whole ones. At scale 1.25 the block
            // from 3 to 6 covers 3.75 to 7.5, so pixels 3 to 7 are averaged; neighbouring blocks
            // may share an edge pixel.
            const QRect pixels = QRectF(QPointF(block.topLeft()) * rScale, QSizeF(block.size()) * rScale)
                                     .toAlignedRect()
                                     .intersected(sharp.rect());
            int anSum[3] = {0, 0, 0};
            for (int by = pixels.top(); by <= pixels.bottom(); ++by)
                for (int bx = pixels.left(); bx <= pixels.right(); ++bx) {
                    const QColor c = sharp.pixelColor(bx, by);
                    anSum[0] += c.red();
                    anSum[1] += c.green();
                    anSum[2] += c.blue();
                }
            // At least 1, so that an empty pixel area cannot cause a division by zero.
            const int nCount = std::max(1, pixels.width() * pixels.height());
            p.fillRect(block.translated(rc.topLeft()), QColor(anSum[0] / nCount, anSum[1] / nCount, anSum[2] / nCount));
        }
    // One white column marks the seam; it covers the first unit of the sharp half.
    p.fillRect(QRect(rc.left() + nSeam, rc.top(), 1, rc.height()), kPaper);
    drawFrameAround(p, rc);
}

void drawGrayscale(QPainter& p)
{
    const QRectF rc(1, 3, 14, 10);
    drawLandscape(p, rc, true);
    drawFrameAround(p, rc);
}

// Dark where nothing changed, blocks of false colour where the compression did.
void drawDifference(QPainter& p)
{
    const QRectF rc(1, 3, 14, 10);
    p.fillRect(rc, QColor(0x12, 0x14, 0x1c));
    // Positions are in picture units, not relative to rc, and the 3 x 3 squares must stay inside
    // rc, since nothing but the picture's own clip cuts them. Their colours come from
    // FalseColour(), so the icon follows a change to that scale.
    const struct {
        qreal x, y;
        int nMagnitude;
    } blocks[] = {{2, 4, 32}, {5, 4, 8}, {8, 7, 16}, {11, 4, 4}, {2, 9, 4}, {5, 7, 64}, {11, 9, 32}, {8, 10, 8}};
    for (const auto& block : blocks)
        p.fillRect(QRectF(block.x, block.y, 3, 3), QColor::fromRgb(FalseColour(block.nMagnitude)));
    drawFrameAround(p, rc);
}

// One picture, its left half sharp and its right half in blocks, with the divider between.
void drawSplitCompare(QPainter& p)
{
    const QRectF rc(1, 3, 14, 10);
    p.fillRect(QRectF(1, 3, 7, 10), QColor(0x5a, 0x9a, 0xd8));
    p.fillRect(QRectF(2, 9, 6, 4), QColor(0x3c, 0x8c, 0x3c));
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRectF(8 + (i % 2) * 3.5, 3 + (i / 2) * 5, 3.5, 5), QColor(0x4a + 12 * i, 0x8a, 0x70 + 20 * i));
    p.fillRect(QRectF(7.5, 1, 1, 14), QColor(0xff, 0xff, 0xff));
    drawFrameAround(p, rc);
}

// Axes, and the size rising ever faster towards the top quality.
void drawSizeCurve(QPainter& p)
{
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.drawLine(QPointF(2.5, 1), QPointF(2.5, 13.5));
    p.drawLine(QPointF(2.5, 13.5), QPointF(15, 13.5));
    QPainterPath curve(QPointF(3.5, 12));
    curve.cubicTo(QPointF(9, 11.5), QPointF(12, 9), QPointF(14, 2));
    p.setPen(QPen(QColor(0x1c, 0x5f, 0xc8), 1.6));
    // A filled path is closed implicitly, so a brush here would colour the area between the curve
    // and its chord.
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd0, 0x30, 0x20));
    p.drawEllipse(QPointF(10.5, 9.6), 1.6, 1.6);
}

// A code tree whose shortest branch ends soonest: tables made for the picture.
void drawOptimizeCoding(QPainter& p)
{
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.drawLine(QPointF(8, 2), QPointF(3.5, 7));
    p.drawLine(QPointF(8, 2), QPointF(11.5, 6));
    p.drawLine(QPointF(11.5, 6), QPointF(8.5, 10.5));
    p.drawLine(QPointF(11.5, 6), QPointF(14, 10.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1c, 0x5f, 0xc8));
    p.drawEllipse(QPointF(8, 2.5), 1.6, 1.6);
    p.drawEllipse(QPointF(11.5, 6), 1.4, 1.4);
    // The leaves: the commonest symbol gets the shortest code.
    p.setBrush(QColor(0x2a, 0x9d, 0x4a));
    p.drawRect(QRectF(1.5, 7.5, 4, 2.5));
    p.setBrush(QColor(0xd0, 0x30, 0x20));
    p.drawRect(QRectF(6.5, 11, 4, 2.5));
    p.drawRect(QRectF(12, 11, 3.5, 2.5));
}

// A stack of pictures going into one arrow: many files, one setting.
void drawBatch(QPainter& p)
{
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    for (int i = 2; i >= 0; --i) {
        p.setBrush(i == 0 ? QColor(0x7c, 0xb3, 0xe8) : QColor(0xf0, 0xf0, 0xf0));
        p.drawRect(QRectF(1.5 + 2 * i, 1.5 + 2 * i, 7, 6));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x9d, 0x4a));
    const QPointF arrow[] = {{9, 10}, {12, 10}, {12, 8}, {15.5, 11.5}, {12, 15}, {12, 13}, {9, 13}};
    p.drawPolygon(arrow, 7);
}

// --- tab icons: index 0 file, 1 clipboard, 2 scanner ---

void drawFileTab(QPainter& p)
{
    // A fold of 4 ends at y = 4.5 and leaves the page free for the landscape from y = 7; text
    // lines would run through it.
    drawPage(p, QRectF(2.5, 0.5, 11, 15), 4, false);
    const QRectF rc(4, 7, 8, 6);
    drawLandscape(p, rc);
}

void drawClipboardTab(QPainter& p)
{
    drawClipboard(p);
    drawLandscape(p, QRectF(4, 6, 6, 6));
}

void drawScannerTab(QPainter& p)
{
    // A flatbed seen from above and in front, its glass lit by the scan beam.
    fillOutlined(p, polygonPath({{0.5, 8.5}, {4.5, 3.5}, {15.5, 3.5}, {11.5, 8.5}}), kGlass);
    // Front and right side share their edges with the glass, so the corner points of the three
    // shapes must move together.
    fillOutlined(p, polygonPath({{0.5, 8.5}, {11.5, 8.5}, {11.5, 13.5}, {0.5, 13.5}}), kMetal);
    fillOutlined(p, polygonPath({{11.5, 8.5}, {15.5, 3.5}, {15.5, 8.5}, {11.5, 13.5}}), kPaperShade);
    p.fillRect(QRectF(3, 5.5, 10, 1.5), kBeam);
    p.fillRect(QRectF(8, 10, 2, 2), kBeam);
}

// --- application icon ---

// Drawn on a 256-unit square: a photograph whose right half is split into
// compression blocks, under a magnifier held over the seam. Small sizes keep
// only the photograph and the lens, with thicker strokes.
void drawAppIcon(QPainter& p, int nSize)
{
    // Of the sizes LoadIconResource() asks for, 16 and 24 get the simple drawing; 32 is the first
    // with blocks.
    const bool bSmall = nSize < 32;
    // From here on coordinates and pen widths are in 256ths of the icon. The scale stays on p,
    // which is why PaintAppIcon() saves and restores around this call.
    p.scale(nSize / 256.0, nSize / 256.0);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(tile);

    const QRectF photo = bSmall ? QRectF(24, 32, 208, 160) : QRectF(28, 40, 200, 150);
    drawLandscape(p, photo);
    if (!bSmall) {
        // The right half as compression blocks of 25 units, large enough to
        // read at 32 pixels: flat squares of the picture's mean colours, so
        // the icon stays a vector drawing.
        QImage sharp = newCanvas(200, 150);
        {
            QPainter pi(&sharp);
            pi.setRenderHint(QPainter::Antialiasing);
            drawLandscape(pi, QRectF(0, 0, 200, 150));
        }
        // Shrinking 200 x 150 to 8 x 6 with smooth filtering makes each pixel the mean of about 25
        // x 25, the colour of one block.
        const QImage coarse = sharp.scaled(8, 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QRectF right(photo.center().x(), photo.top(), photo.width() / 2, photo.height());
        const qreal rBlock = photo.width() / 8;
        p.save();
        p.setPen(Qt::NoPen);
        // Each square reaches a unit into the next, so no seam shows between them.
        for (int y = 0; y < 6; ++y) {
            // Columns 4 to 7 are the right half. A block is 200 / 8 = 25 units, so column 4 starts
            // at 28 + 100 = 128, the seam.
            for (int x = 4; x < 8; ++x) {
                p.setBrush(coarse.pixelColor(x, y));
                // The extra unit would carry the last column to 229 and the last row to 191;
                // cutting to the right half holds them at 228 and 190.
                p.drawRect(QRectF(photo.left() + x * rBlock, photo.top() + y * rBlock, rBlock + 1, rBlock + 1)
                               .intersected(right));
            }
        }
        p.restore();
        p.setPen(QPen(kPaper, 4));
        p.drawLine(right.topLeft(), right.bottomLeft());
    }
    p.setPen(QPen(kPaper, bSmall ? 16 : 10));
    p.setBrush(Qt::NoBrush);
    // The white border comes after the blocks and before the magnifier, so it covers the
    // photograph's edges but not the lens.
    p.drawRect(photo);

    const QPointF ptLens = bSmall ? QPointF(160, 156) : QPointF(136, 142);
    const qreal rLens = bSmall ? 48 : 56;
    p.setPen(QPen(kHandle, bSmall ? 40 : 30, Qt::SolidLine, Qt::RoundCap));
    // 0.7 is close to the cosine of 45 degrees, so the handle starts about on the rim: for the
    // large lens at (175.2, 181.2). The rim drawn next hides the round end.
    p.drawLine(ptLens + QPointF(rLens * 0.7, rLens * 0.7), QPointF(220, 222));
    p.setPen(QPen(bSmall ? kInk : kMetal, bSmall ? 24 : 16));
    // At small sizes the lens is a bare ring, so the photograph shows through unchanged; larger
    // ones get a tinted, half-transparent glass.
    p.setBrush(bSmall ? QColor(Qt::transparent) : QColor(0xd8, 0xee, 0xff, 110));
    p.drawEllipse(ptLens, rLens, rLens);
    if (!bSmall) {
        p.setPen(QPen(kPaper, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(ptLens.x() - 36, ptLens.y() - 36, 72, 72), 100 * 16, 70 * 16);
    }
}

}  // namespace

void PaintAppIcon(QPainter& p, int nSize)
{
    p.save();
    drawAppIcon(p, nSize);
    p.restore();
}

namespace {

QImage drawStrip(const std::initializer_list<Painter>& painters, qreal rScale)
{
    // Painted in 16-pixel units on a canvas of rScale device pixels a unit.
    QImage strip = newCanvas(qRound(kButtonImageSize * int(painters.size()) * rScale), qRound(kButtonImageSize * rScale));
    strip.setDevicePixelRatio(rScale);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    int nIndex = 0;
    for (const auto& paint : painters) {
        p.save();
        p.translate(nIndex++ * kButtonImageSize, 0);
        // The clip keeps strokes that reach past the square out of the neighbouring picture;
        // restore() takes it off again together with the shift and the pen.
        p.setClipRect(0, 0, kButtonImageSize, kButtonImageSize);
        paint(p);
        p.restore();
    }
    return strip;
}

QImage toolbarBitmap(qreal rScale)
{
    // The order is that of the toolbar buttons: a picture's place in the strip is its index, so
    // moving one here changes the picture of a button.
    return drawStrip({drawOpen, drawSaveAs, drawCopy, drawPaste, drawZoomViews, drawSourcePanes, drawProgressive, drawGrayscale}, rScale);
}

// The same pictures held to the 16 standard colours; an edge pixel is either
// drawn or clear.
QImage toSixteenColours(const QImage& image)
{
    static const std::array<QRgb, 16> kVga = {
        0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
        0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
    };
    // Out of the premultiplied format, in which the colour of a half-transparent edge pixel is
    // stored darkened and would match the wrong entry.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* pRow = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (qAlpha(pRow[x]) < 128) {
                pRow[x] = 0;
                continue;
            }
            int nBest = 0;
            int nBestDist = INT_MAX;
            for (int i = 0; i < int(kVga.size()); ++i) {
                const int dr = qRed(pRow[x]) - qRed(kVga[i]);
                const int dg = qGreen(pRow[x]) - qGreen(kVga[i]);
                const int db = qBlue(pRow[x]) - qBlue(kVga[i]);
                // Squared distance with green weighted most and blue least; the largest possible,
                // 9 x 255 x 255 = 585225, fits an int. The sky (116, 189, 240) is 21972 from light
                // grey and 40404 from mid grey, so it turns light grey.
                const int nDist = dr * dr * 3 + dg * dg * 4 + db * db * 2;
                // On a tie the earlier palette entry stays.
                if (nDist < nBestDist) {
                    nBestDist = nDist;
                    nBest = i;
                }
            }
            pRow[x] = kVga[nBest];
        }
    }
    return out;
}

}  // namespace

QImage LoadBitmapResource(UINT nId, qreal rScale)
{
    switch (nId) {
    case IDB_TOOLBAR_16:
        return toSixteenColours(toolbarBitmap(1));
    case IDB_TOOLBAR_256:
        return toolbarBitmap(rScale);
    case IDB_TOOLBAR_EXTRA:
        return drawStrip({drawDifference, drawSplitCompare, drawSizeCurve, drawOptimizeCoding, drawBatch}, rScale);
    case IDB_TAB_ICONS:
        return drawStrip({drawFileTab, drawClipboardTab, drawScannerTab}, rScale);
    default:
        return QImage();
    }
}

QList<QIcon> LoadIconStrip(UINT nId)
{
    QList<QIcon> icons;
    for (const qreal rScale : {1.0, 1.25, 1.5, 2.0}) {
        const QImage strip = LoadBitmapResource(nId, rScale);
        const int nSize = qRound(kButtonImageSize * rScale);
        // The count comes from the strip's width, so it needs a strip drawn at rScale: 160 / 20 =
        // 8 at 1.25. A null image has width 0, and an unknown number ends as an empty list.
        for (int n = 0; n < strip.width() / nSize; ++n) {
            // The first scale creates the icons; later ones find them and add a further size to
            // the same entry.
            if (icons.size() <= n)
                icons.append(QIcon());
            QPixmap picture = QPixmap::fromImage(strip.copy(n * nSize, 0, nSize, nSize));
            // The ratio tells Qt that 20 pixels at 1.25 stand for 16 units, so the icon keeps its
            // size on scaled screens.
            picture.setDevicePixelRatio(rScale);
            icons[n].addPixmap(picture);
        }
    }
    return icons;
}

QIcon LoadIconResource(UINT nId)
{
    if (nId != IDI_MAINFRAME)
        return QIcon();
    QIcon icon;
    // These sizes are plain pixels with no pixel ratio, and each is drawn anew, so that small ones
    // get the simplified drawing instead of a shrunken large one.
    for (int nSize : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image = newCanvas(nSize, nSize);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        PaintAppIcon(p, nSize);
        // Painting has to be finished before the image is turned into a pixmap.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
