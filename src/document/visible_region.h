#pragma once
// The part of a job's result the views show, made before the whole. JPEG
// blocks are coded on their own; the chroma average and the decoder's
// up-sampling reach one sample into the neighbouring unit. So a cut on the
// unit grid with one unit of margin on every side decodes, inside the
// margin, to the very pixels the whole stream decodes to there.
#include "codec/jpeg_params.h"
#include "metadata/metadata_markers.h"

#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class CDib;

struct CRegionPiece {
    QRect rcCut;    // what was compressed, in picture pixels
    QRect rcExact;  // the part of it equal to the whole result
    std::unique_ptr<CDib> pImage;  // rcCut decoded
};

// What to make first of two rectangles shown (either may be empty): one
// when they meet, else both.
std::vector<QRect> MergeShownRects(const QRect& rcA, const QRect& rcB);
// Whether parts can be painted exactly at this reduction: at x1, and at 1/2
// when both sides are even (the whole picture is stretched to half its size,
// which is then an average of whole 2 x 2 blocks, as it is for a part).
bool RegionPaintsExactly(int nReduction, const QSize& sizePicture);
// Width and height of one coding unit with these parameters.
QSize RegionUnitSize(const JpegParams& params);
// rcWanted grown to the unit grid and one unit beyond, within the picture;
// empty when rcWanted lies outside it.
QRect RegionCut(const QRect& rcWanted, const JpegParams& params, const QSize& sizePicture);
// rcCut without its margin, except where it reaches the picture's edge.
QRect RegionExactPart(const QRect& rcCut, const JpegParams& params, const QSize& sizePicture);
// Compresses rcCut of the source as the job does the whole (swap on, the
// same parameters and markers) and decodes it into result. False when the
// source's depth has no whole-byte pixels, or on failure.
bool CompressRegion(const CDib& source, const QRect& rcCut, const JpegParams& params,
                    const std::vector<JpegMarker>* pMarkers, CDib& result);
