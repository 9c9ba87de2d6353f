/*
 * Takes one picture through libjpeg and back with nothing of the program's own codec in between.
 * The compressor writes into the small fixed buffer of MemDest, the three destination callbacks
 * move its contents to a growing heap block, and the decompressor then reads that block as its
 * source. Both halves use the library's standard error manager, whose fatal errors end the
 * process.
 */
#include "raw_roundtrip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

constexpr size_t kChunk = 4096;
constexpr size_t kGrow = 0x80000;

struct MemDest {
    // pub has to stay the first member: the library knows only the jpeg_destination_mgr, and the
    // callbacks cast that pointer back to the whole MemDest.
    jpeg_destination_mgr pub;
    JOCTET buffer[kChunk];
    uint8_t* pData = nullptr;
    size_t nSize = 0, nCapacity = 0;

    void append(const JOCTET* p, size_t n)
    {
        if (nSize + n > nCapacity) {
            // Rounds up to whole steps of kGrow: the first 4096 bytes allocate 524288, which holds
            // 128 chunks before the next realloc.
            nCapacity = (nSize + n + kGrow - 1) / kGrow * kGrow;
            pData = static_cast<uint8_t*>(std::realloc(pData, nCapacity));
        }
        std::memcpy(pData + nSize, p, n);
        nSize += n;
    }
};

void initDest(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<MemDest*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kChunk;
}

boolean emptyDest(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<MemDest*>(cinfo->dest);
    // The library calls this with the buffer full and expects all of it to be taken, so
    // free_in_buffer is not consulted.
    d->append(d->buffer, kChunk);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kChunk;
    return TRUE;
}

void termDest(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<MemDest*>(cinfo->dest);
    // Only the used part remains to be saved: with 1000 bytes free, 3096 are appended.
    d->append(d->buffer, kChunk - d->pub.free_in_buffer);
}

}  // namespace

size_t RawRoundTrip(const uint8_t* pBits, int nWidth, int nHeight, const JpegEncoding& encoding)
{
    const JpegParams& params = encoding.params;
    // Rows are padded to four bytes: a width of 5 gives 15 bytes, rounded to 16.
    const size_t nStride = (size_t(nWidth) * 3 + 3) & ~size_t(3);
    MemDest dest;
    dest.pub.init_destination = initDest;
    dest.pub.empty_output_buffer = emptyDest;
    dest.pub.term_destination = termDest;

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.pub;
    cinfo.image_width = JDIMENSION(nWidth);
    cinfo.image_height = JDIMENSION(nHeight);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    if (params.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (params.progressive)
        jpeg_simple_progression(&cinfo);
    // Set after the defaults and the colour space, since both fill in comp_info anew.
    cinfo.comp_info[0].h_samp_factor = params.horizontal;
    cinfo.comp_info[0].v_samp_factor = params.vertical;
    jpeg_set_quality(&cinfo, params.quality, TRUE);
    cinfo.optimize_coding = encoding.optimizeCoding ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pBits + nStride * (size_t(nHeight) - 1 - cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    jpeg_decompress_struct dinfo;
    dinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&dinfo);
    jpeg_mem_src(&dinfo, dest.pData, static_cast<unsigned long>(dest.nSize));
    jpeg_read_header(&dinfo, TRUE);
    // Has to come between reading the header, which picks a default, and starting the
    // decompressor.
    dinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&dinfo);
    const size_t nOutStride = (size_t(dinfo.output_width) * 3 + 3) & ~size_t(3);
    auto* pOut = static_cast<uint8_t*>(std::malloc(nOutStride * dinfo.output_height));
    while (dinfo.output_scanline < dinfo.output_height) {
        JSAMPROW row = pOut + nOutStride * (dinfo.output_height - 1 - dinfo.output_scanline);
        jpeg_read_scanlines(&dinfo, &row, 1);
    }
    jpeg_finish_decompress(&dinfo);
    jpeg_destroy_decompress(&dinfo);
    std::free(pOut);
    std::free(dest.pData);
    return dest.nSize;
}
