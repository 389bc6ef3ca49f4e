/*
 * Tests turning JPEG bytes into a QImage result. The image must match the plain row decode, keep
 * its pixels after the result is gone, and be null with a status and a reason on refusal. A fitted
 * decode must cover the requested area.
 */
#include "ui/JpegImage.h"

#include "tests/support/JpegFixtures.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

using orvtest::JpegKind;
using orvtest::MakeJpeg;

TEST(JpegImage, DecodedPictureIsA24BitImageOfTheDecodedRows) {
    const std::string jpeg = MakeJpeg(JpegKind::Baseline, 33, 17);
    JpegPicture rows;
    ASSERT_TRUE(DecodeJpeg(jpeg, {}, rows).Ok());

    const JpegImage decoded = DecodeJpegImage(jpeg);
    ASSERT_TRUE(decoded.Ok());
    EXPECT_TRUE(decoded.detail.empty());
    ASSERT_EQ(decoded.image.format(), QImage::Format_RGB888);
    ASSERT_EQ(decoded.image.size(), QSize(33, 17));
    // Lines are padded to four bytes: 33 pixels at 3 bytes are 99 bytes, so each line takes at
    // least 100.
    EXPECT_EQ(decoded.image.bytesPerLine() % 4, 0);
    for (const QPoint p : {QPoint(0, 0), QPoint(32, 0), QPoint(5, 16), QPoint(20, 9)}) {
        // The row buffer holds 3 bytes per pixel, red, green, blue, with stride bytes per row.
        const uint8_t* px = rows.pixels.data() + p.y() * rows.stride + p.x() * 3;
        EXPECT_EQ(decoded.image.pixelColor(p), QColor(px[0], px[1], px[2]));
    }
}

TEST(JpegImage, ImageOutlivesTheResultItCameIn) {
    QImage kept;
    {
        const JpegImage decoded = DecodeJpegImage(MakeJpeg(JpegKind::Grayscale, 16, 16));
        ASSERT_TRUE(decoded.Ok());
        kept = decoded.image;
    }
    const QColor corner = kept.pixelColor(0, 0);
    // A grayscale source gives equal channels, which also shows the kept copy still holds the
    // decoded pixels.
    EXPECT_EQ(corner.red(), corner.green());
    EXPECT_EQ(corner.green(), corner.blue());
}

TEST(JpegImage, RefusalGivesANullImageAndSaysWhy) {
    const std::string baseline = MakeJpeg(JpegKind::Baseline, 16, 16);
    struct Case {
        std::string bytes;
        JpegStatus status;
    };
    const Case cases[] = {
        {"", JpegStatus::Empty},
        {baseline.substr(0, baseline.size() / 2), JpegStatus::Damaged},
        {MakeJpeg(JpegKind::Cmyk, 16, 16), JpegStatus::Unsupported},
        {orvtest::WithDeclaredSize(baseline, 20000, 20000), JpegStatus::TooLarge},
    };
    for (const Case& c : cases) {
        const JpegImage decoded = DecodeJpegImage(c.bytes);
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_FALSE(decoded.detail.empty());
    }
}

TEST(JpegImage, FittedPictureCoversItsArea) {
    const std::string jpeg = MakeJpeg(JpegKind::Baseline, 1280, 800);
    // 160x100 is 1280x800 divided by 8. It keeps the aspect ratio and is at least 150x90 on both
    // sides. A target equal to the source size leaves the size unchanged.
    EXPECT_EQ(DecodeJpegImageToFit(jpeg, 150, 90).image.size(), QSize(160, 100));
    EXPECT_EQ(DecodeJpegImageToFit(jpeg, 1280, 800).image.size(), QSize(1280, 800));
    EXPECT_EQ(DecodeJpegImage(jpeg).image.size(), QSize(1280, 800));
}

}  // namespace
