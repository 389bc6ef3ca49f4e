#pragma once
// JPEG files made in the test from our own pixels, in every form the decoder
// must take or refuse: baseline, progressive, grayscale, CMYK and YCCK, a
// progressive file with one scan per coefficient, and helpers that damage a
// file or change the size its header declares.

#include <cstdint>
#include <string>
#include <vector>

namespace orvtest {

enum class JpegKind { Baseline, Progressive, Grayscale, Cmyk, Ycck, ManyScans };

// A picture of w x h pixels, three bytes each (red, green, blue): colour
// gradients, a sharp-edged checkerboard and fine strokes like text on a
// desktop, so that every frequency band of the encoding has data.
std::vector<uint8_t> TestPattern(int w, int h);

// The pattern encoded as kind. ManyScans gives a progressive file with one
// scan for the DC coefficients and one for each AC coefficient of each
// component: 190 scans in colour.
std::string MakeJpeg(JpegKind kind, int w, int h, int quality = 85);

// Encodes rgb (w x h, three bytes a pixel) as a baseline 4:2:0 file.
std::string EncodeRgbJpeg(const std::vector<uint8_t>& rgb, int w, int h, int quality);

// The pattern blended half and half with one colour, encoded as a baseline
// file: each simulated student's desktop looks different.
std::string MakeTintedJpeg(int w, int h, uint8_t red, uint8_t green, uint8_t blue, int quality = 85);

// A desktop of one plain colour, so that whose picture is shown can be told
// from any of its pixels.
std::string MakePlainJpeg(int w, int h, uint8_t red, uint8_t green, uint8_t blue);

// The number of scans (SOS markers) in a file.
int CountScans(const std::string& jpeg);

// A copy whose frame header declares w x h; the data stays as it was.
std::string WithDeclaredSize(std::string jpeg, uint16_t w, uint16_t h);

}  // namespace orvtest
