#pragma once
// What the compression changed, made visible: the absolute difference of the
// result against the source per channel, amplified, or the size of the error
// as a false colour. Tiles of it are made on demand for the views, at the
// same reductions as the pictures themselves.
#include <QImage>
#include <QRect>
#include <QRgb>

class CButteraugliMap;
class CDib;

enum class DiffView : int {
    Off = 0,
    Times1,
    Times4,
    Times16,
    FalseColour,
    HeatMap,  // butteraugli's distance map of the result, in the heat colours
};

// x1 -> x4 -> x16 -> false colour -> heat map -> x1.
DiffView NextDiffScale(DiffView view);
// 1, 4 or 16; 0 for the false colour and for Off.
int DiffFactor(DiffView view);
// A channel's absolute difference d (0 to 255) as shown at factor nFactor.
inline int AmplifyDifference(int d, int nFactor)
{
    const int v = d * nFactor;
    return v > 255 ? 255 : v;
}
// The colour of an error of nMagnitude (the largest channel's difference,
// 0 to 255): black for none, through blue, green and yellow to red at 32
// and white from 64 on, so that the small errors of a high quality still differ.
QRgb FalseColour(int nMagnitude);
// A butteraugli distance in the same colours up to 2.0: 1.0 (about the
// limit of what shows) where the magnitude 16 is, 2.0 at the red of 32.
// Above it one stop a doubling, magenta at 4, violet at 8 and white from
// 16, so that the errors of a low quality still differ from each other.
QRgb HeatColour(float fDistance);

// Fills image with the map for rcTile of the picture shown at 1/nReduction,
// a reduced pixel showing the mean distance of the full-size ones it covers.
// False when memory runs out.
bool MakeHeatTile(const CButteraugliMap& map, int nReduction, const QRect& rcTile, QImage& image);

// Fills image (RGB32, the tile's size) with the difference of result against
// source for rcTile, a rectangle of the picture shown at 1/nReduction (its
// size the picture's divided by nReduction, as the views show it). A reduced
// pixel shows the mean of what the full-size pixels it covers show, weighted
// as a reduced picture is; the false colour maps the mean magnitude. False when
// the two cannot be compared (not both 24-bit, sizes differ) or memory runs out.
bool MakeDifferenceTile(const CDib& source, const CDib& result, int nReduction, const QRect& rcTile, DiffView view,
                        QImage& image);
