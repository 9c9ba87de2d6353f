// The output size typed into the size bar or read from the settings:
// ParseOutputSize on the input as UTF-8 text. What it accepts must come back
// from its own text, and give every source a size JPEG can hold.
#include "codec/jpeg_params.h"
#include "resize/output_size.h"

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const auto size = ParseOutputSize(QString::fromUtf8(reinterpret_cast<const char*>(pData), qsizetype(nSize)));
    if (!size)
        return 0;
    if (ParseOutputSize(FormatOutputSize(*size)) != size)
        std::abort();
    for (const QSize source : {QSize(1, 1), QSize(6000, 4000), QSize(1, kMaxJpegSide), QSize(kMaxJpegSide, 3)}) {
        const QSize target = size->TargetFor(source);
        if (target.width() < 1 || target.height() < 1 || target.width() > kMaxJpegSide ||
            target.height() > kMaxJpegSide)
            std::abort();
    }
    return 0;
}
