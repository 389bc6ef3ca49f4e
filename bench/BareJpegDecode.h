#pragma once
// Plain libjpeg-turbo, as a program that trusts its input would call it: the
// baseline of the JPEG benchmarks. The same output as the console's decoder
// (24-bit RGB, accurate integer DCT, smooth upsampling), at scale/8, with the
// library's stock error handling.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace orvbench {

inline std::vector<uint8_t> BareJpegDecode(const std::string& jpeg, int scale = 8) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.scale_num = static_cast<unsigned>(scale);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 3;
    std::vector<uint8_t> pixels(stride * cinfo.output_height);
    // Several rows a call, as libjpeg produces them; one a call costs more.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        for (JDIMENSION i = 0; i < 4; ++i) {
            rows[i] = pixels.data() + std::min(cinfo.output_scanline + i, cinfo.output_height - 1) * stride;
        }
        jpeg_read_scanlines(&cinfo, rows, 4);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

}  // namespace orvbench
