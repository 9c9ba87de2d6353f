#pragma once
// The magnified view of the current record's output image, around the same
// centre and at the same factor as the source's.
#include "views/zoom_view.h"

class CCompressedZoomView : public CZoomView {
    Q_OBJECT
public:
    CCompressedZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent = nullptr);

protected:
    QRect OnDraw(QPainter& dc, const QRect& rcExposed) override;
};
