#pragma once
// The one text form of a byte count: "120KB (123,456 bytes)".
#include <QString>

#include <cstdint>

// A short size in KB below 1,024,000 bytes, in MB from there, with 2, 1 or 0
// decimals, then the exact grouped count.
void FormatSize(QString& strText, uint64_t nBytes);
QString FormatSize(uint64_t nBytes);

// The compressed size against the source file's, to a tenth of a percent:
// "元ファイル比 −35.2 %", or "元ファイルより 12.3 % 大きい" for a larger
// result; empty unless both sizes are known.
QString FormatSourceRatio(uint64_t nCompressed, uint64_t nSource);

// The count in decimal with "," between groups of three digits, whatever the
// user's regional settings.
QString GroupDigits(uint64_t nCount);
