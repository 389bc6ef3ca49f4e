#pragma once
// The screenshots of the student PCs as QImages: the hardened decoder of
// picture/JpegDecoder.h, its 24-bit rows handed to the image without a copy.

#include "picture/JpegDecoder.h"

#include <QImage>

#include <string>
#include <string_view>

struct JpegImage {
    QImage image;  // Format_RGB888; null unless status is Ok
    JpegStatus status = JpegStatus::Empty;
    std::string detail;  // why it was refused, for the log
    bool Ok() const { return status == JpegStatus::Ok; }
};

// Full scale and best quality (what the single-screen view shows), unless
// options ask for a picture fitted to an area.
JpegImage DecodeJpegImage(std::string_view bytes, const JpegDecodeOptions& options = {});

// For a picture drawn stretched into an area of size w x h (the mosaic's
// tiles): decoded at the smallest scale that still covers the area, which is
// full scale when the picture was asked for at the area's size.
JpegImage DecodeJpegImageToFit(std::string_view bytes, int w, int h);
