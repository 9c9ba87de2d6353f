#pragma once
// Pictures on disk for the batch tests, and the checks each output is held to.
#include "codec/jpeg_params.h"

#include <QString>

#include <memory>
#include <optional>

class CDib;
class ImageEntry;

// A photo-like JPEG (gradients, texture, edges) of nWidth x nHeight at
// quality 95 at strPath; false when it could not be written.
bool WriteFixtureJpeg(const QString& strPath, int nWidth, int nHeight, int nSeed);
// The same picture as a 24-bit bitmap file.
bool WriteFixtureBmp(const QString& strPath, int nWidth, int nHeight, int nSeed);

// The file read as opening reads it, with its metadata and markers.
std::unique_ptr<ImageEntry> ReadLikeOpening(const QString& strPath);
// The size of the picture's stream at encoding with the record's markers.
uint64_t SizeAt(ImageEntry& entry, const JpegEncoding& encoding);
// The picture's SSIM or butteraugli distance after compression at encoding.
std::optional<double> ScoreAt(ImageEntry& entry, const JpegEncoding& encoding, bool bButteraugli);
// The same for a JPEG file written from the entry's picture.
std::optional<double> ScoreOfFile(ImageEntry& entry, const QString& strFile, bool bButteraugli);
