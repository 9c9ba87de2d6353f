/*
 * Runs one libjpeg compressor over a single repeated row and returns the stream as a vector;
 * settings follow the calls that would overwrite them.
 */
#include "library_jpeg.h"

#include <algorithm>
#include <cstdlib>

std::vector<uint8_t> EncodeWithLibrary(int w, int h, int nComponents, J_COLOR_SPACE inSpace, J_COLOR_SPACE fileSpace,
                                       bool bAdobe, const std::vector<uint8_t>& samplesPerPixel)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* pOut = nullptr;
    unsigned long nOut = 0;
    // Given a null pointer and zero size, the library allocates the buffer itself; destroying the
    // compressor leaves it to be freed here.
    jpeg_mem_dest(&cinfo, &pOut, &nOut);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = nComponents;
    cinfo.in_color_space = inSpace;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, fileSpace);
    // Must come after jpeg_set_colorspace, which sets this flag itself.
    cinfo.write_Adobe_marker = bAdobe;
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Undoes the 2x2 luma factors that jpeg_set_colorspace picks for YCbCr and YCCK.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w) * nComponents);
    // samplesPerPixel must hold nComponents values: with 4, pixel 2 starts at byte 8.
    for (int x = 0; x < w; ++x)
        std::copy(samplesPerPixel.begin(), samplesPerPixel.end(), row.begin() + x * nComponents);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> stream(pOut, pOut + nOut);
    jpeg_destroy_compress(&cinfo);
    std::free(pOut);
    return stream;
}
