#pragma once
// Pictures for the resampler's tests, made the same way on every run.
#include "image/dib.h"

#include <QString>

#include <memory>

// A nWidth x nHeight picture of hard edges, a smooth ramp and coloured noise,
// all within code values 100 to 220, so that no ringing leaves 0 to 1 in linear light.
std::unique_ptr<CDib> MakeResizeSource(int nWidth, int nHeight);
std::unique_ptr<CDib> MakeFlatPicture(int nWidth, int nHeight, uint8_t b, uint8_t g, uint8_t r);
// Binary PPM ("P6", maxval 255) to and from a 24-bit picture.
bool WritePpm(const CDib& dib, const QString& strPath);
std::unique_ptr<CDib> ReadPpm(const QString& strPath);
