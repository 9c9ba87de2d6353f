// The size typed into the size curve's target field: ParseTargetSize on the
// input as UTF-8 text. What it accepts is a whole number of bytes from 1 up,
// and that number typed as plain digits must give it back.
#include "sizing/target_search.h"

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    uint64_t nBytes = 0;
    if (!ParseTargetSize(QString::fromUtf8(reinterpret_cast<const char*>(pData), qsizetype(nSize)), nBytes))
        return 0;
    uint64_t nAgain = 0;
    if (nBytes < 1 || !ParseTargetSize(QString::number(nBytes), nAgain) || nAgain != nBytes)
        std::abort();
    return 0;
}
