#include "ui/JpegImage.h"

#include <utility>
#include <vector>

namespace {

void FreePixels(void* pixels) {
    delete static_cast<std::vector<uint8_t>*>(pixels);
}

}  // namespace

JpegImage DecodeJpegImage(std::string_view bytes, const JpegDecodeOptions& options) {
    JpegDecodeOptions wanted = options;
    // QImage wants every row to start on a 32-bit boundary.
    wanted.rowAlignment = 4;
    JpegPicture picture;
    JpegDecodeResult result = DecodeJpeg(bytes, wanted, picture);
    JpegImage decoded;
    decoded.status = result.status;
    decoded.detail = std::move(result.detail);
    if (!result.Ok()) return decoded;

    // The image keeps the decoded rows alive and frees them with its last copy.
    auto* pixels = new std::vector<uint8_t>(std::move(picture.pixels));
    decoded.image = QImage(pixels->data(), picture.width, picture.height, static_cast<qsizetype>(picture.stride),
                           QImage::Format_RGB888, FreePixels, pixels);
    if (decoded.image.isNull()) {  // Qt refused the size; it then owns nothing
        delete pixels;
        decoded.status = JpegStatus::TooLarge;
        decoded.detail = "no image of that size";
    }
    return decoded;
}

JpegImage DecodeJpegImageToFit(std::string_view bytes, int w, int h) {
    JpegDecodeOptions options;
    options.fitWidth = w;
    options.fitHeight = h;
    return DecodeJpegImage(bytes, options);
}
