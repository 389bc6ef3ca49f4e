#pragma once
// Decoding the JPEG pictures that student PCs send. The bytes come from peers
// that nobody authenticates, so the decoder never ends the program, refuses a
// declared size beyond its caps (or far beyond the size the picture was asked
// for) before it allocates the picture, stops a progressive file with too
// many scans, ends a decode that goes beyond its budget of work, and turns
// every libjpeg error or warning about the data into a refusal that says what
// was wrong.
//
// No Qt here, so the fuzz build (which has no widgets) can take it whole;
// ui/JpegImage.h wraps the result into a QImage for the views.

#include <chrono>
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
    TooMuchWork,   // ended when it went beyond its budget of work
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
    // The work of the scans, counted in passes over the whole picture: a scan
    // of one of three components is a third of a pass. An encoder's own
    // progression takes at most about six; a file can make libjpeg go over
    // every block of a large picture in each of dozens of scans.
    int maxScanPasses = 12;
    // The processor time one decode may take on its thread; a decode that
    // needs more is ended. The largest honest picture takes a small part.
    std::chrono::milliseconds maxWorkTime{300};
    // libjpeg's own working memory (the coefficients of a progressive file
    // take 6 bytes per pixel); the output picture comes on top.
    size_t maxWorkingMemory = 320u * 1024 * 1024;
};

// How far a picture's area may exceed the area it was asked for: room for a
// screen of another shape scaled into the size asked, never for one that
// costs many times the work that was wanted.
inline constexpr uint64_t kAskedAreaFactor = 4;

struct JpegDecodeOptions {
    JpegLimits limits;
    // 0 x 0: full scale. Otherwise the picture is decoded at the smallest
    // scale of 1/8 ... 8/8 whose result still covers fitWidth x fitHeight,
    // for a caller that stretches it into an area of that size anyway.
    int fitWidth = 0;
    int fitHeight = 0;
    // The size the picture was asked for; 0 x 0: none. A picture that
    // declares more than kAskedAreaFactor times the asked area is refused
    // before it is decoded (the caps above hold in any case).
    int askedWidth = 0;
    int askedHeight = 0;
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
