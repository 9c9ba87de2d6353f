#pragma once
// What the compressed views write over their pictures so that the user
// never mistakes one picture for the other: a label in a box, and the
// colour legend of the false colours and of the heat map.
#include "metrics/difference.h"

#include <QRect>
#include <QString>

#include <span>

class QPainter;

// Draws strText in a dark box inside rcClient (device pixels) at its top
// left, top centre (centred on nCentreX) or bottom left; returns the box.
enum class LabelPlace { TopLeft, TopAt, BottomLeft };
QRect DrawPaneLabel(QPainter& dc, const QRect& rcClient, const QString& strText, LabelPlace place, int nCentreX = 0);
// The label naming what the difference view shows ("差分 x4"); empty for Off.
QString DiffViewLabel(DiffView view);
// The values the legend of the false colour or the heat map names, each
// with its text; empty for the other views.
struct LegendStop {
    float fValue;
    const char* pszText;
};
std::span<const LegendStop> DiffLegendStops(DiffView view);
// The legend of the false colour or the heat map above the bottom left
// corner of rcClient; nothing for the amplified views. Returns its box.
QRect DrawDiffLegend(QPainter& dc, const QRect& rcClient, DiffView view);
