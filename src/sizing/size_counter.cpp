/*
 * Runs the codec into a counting file and returns the count only when it reports success, so the
 * partial length of a failed run never looks like a size.
 */
#include "sizing/size_counter.h"

#include "codec/jpeg_codec.h"
#include "image/dib.h"

uint64_t CompressedSize(CDib& source, const JpegEncoding& encoding, const std::atomic<bool>* pCancel,
                        const std::vector<JpegMarker>* pMarkers)
{
    CSizeCounter counter;
    CJpegCodec codec;
    codec.SetImage(&source);
    codec.SetCancel(pCancel);
    codec.SetMarkers(pMarkers);
    return codec.Compress(counter, encoding, true) ? counter.GetLength() : 0;
}
