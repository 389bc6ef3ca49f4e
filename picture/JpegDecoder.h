#pragma once
// Decoding the JPEG pictures that student PCs send. The bytes come from peers
// that nobody authenticates, so the decoder never ends the program, refuses a
// declared size beyond its caps before it allocates the picture, stops a
// progressive file with too many scans, and turns every libjpeg error or
// warning about the data into a refusal that says what was wrong.
//
// No Qt here, so the fuzz build (which has no widgets) can take it whole;
// ui/JpegImage.h wraps the result into a QImage for the views.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class JpegStatus {
    Ok,
    Empty,         // no bytes at all
    Damaged,       // not a JPEG, truncated, or corrupt data
    TooLarge,      // the declared size is beyond the caps
    TooManyScans,  // a progressive file with more scans than allowed
    Unsupported,   // a colour space other than grayscale, YCbCr or RGB (CMYK, YCCK)
};

// A short English phrase for the log, e.g. "damaged data".
const char* JpegStatusText(JpegStatus status);

// What a picture may cost. The defaults take every screen there is (an 8K
// screen is 33 million pixels) and bound what a hostile peer can make the
// console allocate and compute.
struct JpegLimits {
    uint32_t maxSide = 16384;
    uint64_t maxPixels = 40'000'000;
    // A progressive file from a normal encoder has about ten scans; every
    // scan is one more pass over the whole picture.
    int maxScans = 100;
    // libjpeg's own working memory (the coefficients of a progressive file
    // take 6 bytes per pixel); the output picture comes on top.
    size_t maxWorkingMemory = 320u * 1024 * 1024;
};

struct JpegDecodeOptions {
    JpegLimits limits;
    // 0 x 0: full scale. Otherwise the picture is decoded at the smallest
    // scale of 1/8 ... 8/8 whose result still covers fitWidth x fitHeight,
    // for a caller that stretches it into an area of that size anyway.
    int fitWidth = 0;
    int fitHeight = 0;
    // Every row starts at a multiple of this many bytes (1, 2, 4 or 8).
    size_t rowAlignment = 1;
};

// 24-bit RGB, three bytes per pixel in the order red, green, blue.
struct JpegPicture {
    int width = 0;
    int height = 0;
    size_t stride = 0;  // bytes from one row to the next
    std::vector<uint8_t> pixels;
};

struct JpegDecodeResult {
    JpegStatus status = JpegStatus::Empty;
    // libjpeg's message or our own for a refusal; empty for Ok.
    std::string detail;
    bool Ok() const { return status == JpegStatus::Ok; }
};

// Decodes at best quality (accurate integer DCT, smooth upsampling) into out;
// grayscale comes out as RGB. On a refusal out is left empty.
JpegDecodeResult DecodeJpeg(std::string_view bytes, const JpegDecodeOptions& options, JpegPicture& out);
