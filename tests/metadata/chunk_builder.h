#pragma once
// PNG, WebP and GIF files written byte by byte for the metadata tests, the
// photo tests and the fuzz seeds: the chunks and extensions that carry
// metadata, in any order and of any shape, malformed ones included (by
// patching the result). The pictures in them are real: the plug-ins open them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A zlib stream of the bytes.
Bytes Deflated(const Bytes& data);

// A PNG chunk: length, type, data and the CRC of type and data.
Bytes PngChunk(const char* pszType, const Bytes& data);
// iCCP's data: a name, method 0 and the profile deflated.
Bytes IccpData(const Bytes& profile);
// iTXt's data for an XMP packet, uncompressed or deflated.
Bytes XmpItxtData(const std::string& strXmp, bool bCompressed);
// An 8-bit RGB PNG of the pixels (red, green, blue, top row first), with the
// given chunks after IHDR and, behind the image data, before IEND.
Bytes BuildPng(int nWidth, int nHeight, const Bytes& rgb, const std::vector<Bytes>& before,
               const std::vector<Bytes>& after = {});

// A RIFF chunk, padded to an even size.
Bytes WebpChunk(const char* pszType, const Bytes& data);
enum : uint8_t { kWebpIccFlag = 0x20, kWebpExifFlag = 0x08, kWebpXmpFlag = 0x04 };
// The extended format: RIFF header, VP8X with the flags and the canvas's size, the chunks.
Bytes BuildWebp(uint8_t nFlags, int nWidth, int nHeight, const std::vector<Bytes>& chunks);

// A GIF application extension of the 11-byte identifier and authentication
// code, the data in sub-blocks of at most 255 bytes.
Bytes GifApplication(const char* pszId, const Bytes& data);
// The XMP extension: the packet's raw bytes and the skipping trailer.
Bytes GifXmpApplication(const std::string& strXmp);
// A GIF89a of one frame covering the screen: the colour table (at most 256
// colours, red, green, blue), an index per pixel (top row first), the given
// extensions before the frame.
Bytes BuildGif(int nWidth, int nHeight, const std::vector<std::array<uint8_t, 3>>& colours, const Bytes& indices,
               const std::vector<Bytes>& extensions);
