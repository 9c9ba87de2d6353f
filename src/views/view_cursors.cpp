#include "views/view_cursors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

constexpr int kSize = 32;

// Black outline on a white body, so the cursor shows on dark and light
// pictures alike; drawn for the screen's scale so that it stays sharp there.
QCursor makeCursor(void (*draw)(QPainter&, const QColor& body, const QColor& line), int nHotX, int nHotY)
{
    const qreal rScale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap picture(qCeil(kSize * rScale), qCeil(kSize * rScale));
    picture.setDevicePixelRatio(rScale);
    picture.fill(Qt::transparent);
    {
        QPainter dc(&picture);
        draw(dc, Qt::white, Qt::black);
    }
    // The hot spot counts the cursor's own pixels, whatever the scale.
    return QCursor(picture, nHotX, nHotY);
}

void drawHand(QPainter& dc, const QColor& body, const QColor& line)
{
    // A palm with four fingers fanned out above it and the thumb out to the
    // left; the hot spot sits at the tip of the first finger.
    QPainterPath hand;
    hand.addRoundedRect(QRectF(7.5, 15.5, 14, 12), 4, 4);
    const struct {
        double x, y, dAngle, dLength;
    } fingers[] = {{10.5, 18, -22, 13}, {13.5, 17, -6, 14}, {16.5, 17, 9, 13.5}, {19.5, 18, 25, 11}, {9, 23, -68, 9}};
    for (const auto& f : fingers) {
        QPainterPath finger;
        finger.addRoundedRect(QRectF(-1.5, -f.dLength, 3, f.dLength + 2), 1.5, 1.5);
        hand = hand.united(QTransform().translate(f.x, f.y).rotate(f.dAngle).map(finger));
    }
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(line, 1));
    dc.setBrush(body);
    dc.drawPath(hand.simplified());
}

void drawCross(QPainter& dc, const QColor& body, const QColor& line)
{
    // Thin cross lines with a white edge; centre left open at the hot spot.
    dc.setPen(Qt::NoPen);
    dc.setBrush(body);
    dc.drawRect(QRect(7, 0, 3, 8));
    dc.drawRect(QRect(7, 11, 3, 8));
    dc.drawRect(QRect(0, 8, 7, 3));
    dc.drawRect(QRect(10, 8, 7, 3));
    dc.setPen(QPen(line, 1));
    dc.drawLine(8, 1, 8, 7);
    dc.drawLine(8, 11, 8, 17);
    dc.drawLine(1, 9, 6, 9);
    dc.drawLine(10, 9, 15, 9);
}

void drawPadlock(QPainter& dc, const QColor& body, const QColor& line)
{
    // Shackle above a body; the keyhole at the hot spot.
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(line, 3));
    dc.drawArc(QRect(4, 1, 9, 10), 0, 180 * 16);
    dc.drawLine(4, 6, 4, 8);
    dc.drawLine(13, 6, 13, 8);
    dc.setPen(QPen(line, 1));
    dc.setBrush(body);
    dc.drawRect(QRect(1, 8, 15, 10));
    dc.setBrush(line);
    dc.drawRect(QRect(8, 10, 1, 4));
    dc.drawPoint(8, 9);
}

}  // namespace

const QCursor& LoadViewCursor(int nId)
{
    static const QCursor hand = makeCursor(drawHand, 6, 6);
    static const QCursor cross = makeCursor(drawCross, 8, 9);
    static const QCursor padlock = makeCursor(drawPadlock, 8, 9);
    static const QCursor arrow(Qt::ArrowCursor);
    switch (nId) {
    case IDC_HAND_DRAG:
        return hand;
    case IDC_ZOOM_FOLLOW:
        return cross;
    case IDC_ZOOM_FIXED:
        return padlock;
    default:
        return arrow;
    }
}
