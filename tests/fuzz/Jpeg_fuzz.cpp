// JPEG screenshots as a student PC may send them: the decoder must give a
// picture or a refusal for any bytes, within its caps.
#include "picture/JpegDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    JpegDecodeOptions options;
    // Smaller caps than the console's keep each run short; the checks are the same.
    options.limits.maxPixels = 4'000'000;
    options.limits.maxWorkingMemory = 64u * 1024 * 1024;
    JpegPicture picture;
    if (!DecodeJpeg(bytes, options, picture).Ok()) return 0;
    // The mosaic's fitted decode of the same bytes, asked for at half the
    // picture's sides: four times the area asked, the most that is taken.
    options.fitWidth = picture.width / 3 + 1;
    options.fitHeight = picture.height / 3 + 1;
    options.askedWidth = (picture.width + 1) / 2;
    options.askedHeight = (picture.height + 1) / 2;
    options.rowAlignment = 4;
    DecodeJpeg(bytes, options, picture);
    return 0;
}
