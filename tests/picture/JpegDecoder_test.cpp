/*
 * Tests DecodeJpeg on pictures built by the support fixtures: each input gives either a picture
 * with width, height, stride and pixels filled, or a status with a non-empty detail and an empty
 * picture. The later cases move one limit at a time (scans, pixels, working memory, passes over
 * the picture, processor time, asked area), setting it just at and just past what the fixture
 * needs to show which cap refuses it. Fitted decodes and row alignment are checked by the width,
 * height and stride they give.
 */
#include "picture/JpegDecoder.h"

#include "tests/support/JpegFixtures.h"
#include "tests/support/ScanBomb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using orvtest::JpegKind;
using orvtest::MakeJpeg;

// Mean of |decoded - original| over every sample; a JPEG at quality 95 stays
// within a few steps of its source.
double MeanError(const JpegPicture& picture, const std::vector<uint8_t>& rgb) {
    // Decoded rows lie stride bytes apart and may carry padding, while the source rows are packed
    // at width * 3 bytes; x runs over samples, not pixels.
    double sum = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width * 3; ++x) {
            const int decoded = picture.pixels[y * picture.stride + x];
            const int original = rgb[(static_cast<size_t>(y) * picture.width) * 3 + x];
            sum += std::abs(decoded - original);
        }
    }
    // Divides by the sample count, so for 96 x 64 the sum is divided by 18432.
    return sum / (static_cast<double>(picture.width) * picture.height * 3);
}

std::string Garbage() {
    std::string bytes;
    // A fixed linear congruential sequence seeded with 7, keeping the top byte of each step, so
    // the 4096 bytes are the same on every run.
    uint32_t state = 7;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

TEST(JpegDecoder, EveryInputGivesAPictureOrARefusal) {
    const std::string baseline = MakeJpeg(JpegKind::Baseline, 64, 48);
    struct Case {
        const char* name;
        std::string bytes;
        JpegStatus status;
    };
    // The declared-size cases patch only the size in the baseline header; 16385 x 8 has a small
    // area but one side past 16384.
    const Case cases[] = {
        {"baseline", baseline, JpegStatus::Ok},
        {"progressive", MakeJpeg(JpegKind::Progressive, 64, 48), JpegStatus::Ok},
        {"grayscale", MakeJpeg(JpegKind::Grayscale, 64, 48), JpegStatus::Ok},
        {"CMYK", MakeJpeg(JpegKind::Cmyk, 64, 48), JpegStatus::Unsupported},
        {"YCCK", MakeJpeg(JpegKind::Ycck, 64, 48), JpegStatus::Unsupported},
        {"truncated", baseline.substr(0, baseline.size() / 2), JpegStatus::Damaged},
        {"header only", baseline.substr(0, 200), JpegStatus::Damaged},
        {"no end marker", baseline.substr(0, baseline.size() - 2), JpegStatus::Damaged},
        {"garbage", Garbage(), JpegStatus::Damaged},
        {"start and end markers only", std::string("\xFF\xD8\xFF\xD9", 4), JpegStatus::Damaged},
        {"empty", std::string(), JpegStatus::Empty},
        {"65535 x 65535 declared", orvtest::WithDeclaredSize(baseline, 65535, 65535), JpegStatus::TooLarge},
        {"30000 x 30000 declared", orvtest::WithDeclaredSize(baseline, 30000, 30000), JpegStatus::TooLarge},
        {"16385 x 8 declared", orvtest::WithDeclaredSize(baseline, 16385, 8), JpegStatus::TooLarge},
        // One scan per coefficient goes over the picture more often than
        // the work budget allows long before the scan cap is reached.
        {"many scans", MakeJpeg(JpegKind::ManyScans, 64, 48), JpegStatus::TooMuchWork},
        {"scans of empty coefficients", orvtest::MakeScanBomb(64, 48), JpegStatus::TooMuchWork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegPicture picture;
        const JpegDecodeResult result = DecodeJpeg(c.bytes, {}, picture);
        EXPECT_EQ(result.status, c.status) << result.detail;
        if (result.Ok()) {
            EXPECT_TRUE(result.detail.empty());
            EXPECT_EQ(picture.width, 64);
            EXPECT_EQ(picture.height, 48);
            // Every row takes stride bytes, padding included, for all 48 rows.
            EXPECT_EQ(picture.pixels.size(), picture.stride * 48);
        } else {
            EXPECT_FALSE(result.detail.empty());
            EXPECT_TRUE(picture.pixels.empty());
            EXPECT_EQ(picture.width, 0);
        }
    }
}

TEST(JpegDecoder, ColourPicturesComeBackCloseToTheirPixels) {
    const std::vector<uint8_t> rgb = orvtest::TestPattern(96, 64);
    for (JpegKind kind : {JpegKind::Baseline, JpegKind::Progressive}) {
        const std::string jpeg =
            kind == JpegKind::Baseline ? orvtest::EncodeRgbJpeg(rgb, 96, 64, 95) : MakeJpeg(kind, 96, 64, 95);
        JpegPicture picture;
        ASSERT_TRUE(DecodeJpeg(jpeg, {}, picture).Ok());
        // With default options the rows are packed: 96 pixels * 3 = 288 bytes.
        EXPECT_EQ(picture.stride, 96u * 3);
        // The error is the mean over all samples on the 0 to 255 scale.
        EXPECT_LT(MeanError(picture, rgb), 6.0);
    }
}

TEST(JpegDecoder, GrayscaleComesOutAsEqualRgbSamples) {
    JpegPicture picture;
    ASSERT_TRUE(DecodeJpeg(MakeJpeg(JpegKind::Grayscale, 40, 30), {}, picture).Ok());
    // Stepping by 3 over the whole vector relies on rows being exactly 40 * 3 = 120 bytes.
    for (size_t i = 0; i < picture.pixels.size(); i += 3) {
        ASSERT_EQ(picture.pixels[i], picture.pixels[i + 1]);
        ASSERT_EQ(picture.pixels[i], picture.pixels[i + 2]);
    }
}

TEST(JpegDecoder, TheScanCapIsWhatRefusesManyScans) {
    const std::string jpeg = MakeJpeg(JpegKind::ManyScans, 32, 16);
    // 1 + 3 * 63 = 190: one DC scan, then for each of three components one scan per AC
    // coefficient.
    EXPECT_EQ(orvtest::CountScans(jpeg), 1 + 3 * 63);
    JpegDecodeOptions options;
    // Passes are raised to 1000 so the work budget, which refuses this file by default, cannot end
    // the decode first; then 190 scans is exactly enough and 189 is one short.
    options.limits.maxScanPasses = 1000;
    options.limits.maxScans = 190;
    JpegPicture picture;
    EXPECT_TRUE(DecodeJpeg(jpeg, options, picture).Ok());
    options.limits.maxScans = 189;
    const JpegDecodeResult refused = DecodeJpeg(jpeg, options, picture);
    EXPECT_EQ(refused.status, JpegStatus::TooManyScans);
    EXPECT_EQ(refused.detail, "more than 189 scans");
}

TEST(JpegDecoder, PixelCapCountsTheDeclaredSize) {
    const std::string jpeg = MakeJpeg(JpegKind::Baseline, 64, 48);
    JpegDecodeOptions options;
    options.limits.maxPixels = 64 * 48;
    JpegPicture picture;
    EXPECT_TRUE(DecodeJpeg(jpeg, options, picture).Ok());
    // 3072 is exactly 64 * 48 and passes, 3071 refuses: the cap is inclusive and counts the
    // declared size.
    options.limits.maxPixels = 64 * 48 - 1;
    const JpegDecodeResult refused = DecodeJpeg(jpeg, options, picture);
    EXPECT_EQ(refused.status, JpegStatus::TooLarge);
    EXPECT_EQ(refused.detail, "declared size 64 x 48 is beyond the limit");
}

TEST(JpegDecoder, WorkingMemoryBeyondItsCapIsARefusal) {
    // The coefficients of a progressive 1024 x 1024 picture (4:2:0) take 3 MB.
    const std::string jpeg = MakeJpeg(JpegKind::Progressive, 1024, 1024);
    JpegDecodeOptions options;
    // 1 MB is below the 3 MB the coefficients need; 8 MB leaves room for them.
    options.limits.maxWorkingMemory = 1024 * 1024;
    JpegPicture picture;
    EXPECT_EQ(DecodeJpeg(jpeg, options, picture).status, JpegStatus::TooLarge);
    options.limits.maxWorkingMemory = 8 * 1024 * 1024;
    EXPECT_TRUE(DecodeJpeg(jpeg, options, picture).Ok());
}

TEST(JpegDecoder, FittedDecodeTakesTheSmallestScaleThatCoversTheArea) {
    const std::string jpeg = MakeJpeg(JpegKind::Baseline, 640, 400);
    struct Case {
        int fitWidth;
        int fitHeight;
        int width;
        int height;
    };
    // Each result is a multiple of 80 x 50, one eighth of the picture, and the smallest one that
    // covers both fit sides: 81 x 50 misses 80 and takes 160 x 100, and 321 x 10 misses 320 and
    // takes 400 x 250. Fits at or above the full size, a zero fit and a negative fit all give 640
    // x 400.
    const Case cases[] = {
        {0, 0, 640, 400},     {80, 50, 80, 50},     {81, 50, 160, 100}, {80, 51, 160, 100},
        {300, 100, 320, 200}, {321, 10, 400, 250},  {640, 400, 640, 400}, {1280, 800, 640, 400},
        {-5, 10, 640, 400},   {1, 1, 80, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fitWidth << " x " << c.fitHeight);
        JpegDecodeOptions options;
        options.fitWidth = c.fitWidth;
        options.fitHeight = c.fitHeight;
        JpegPicture picture;
        ASSERT_TRUE(DecodeJpeg(jpeg, options, picture).Ok());
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

TEST(JpegDecoder, RowsStartOnTheAskedAlignment) {
    const std::string jpeg = MakeJpeg(JpegKind::Baseline, 5, 3);
    struct Case {
        size_t alignment;
        size_t stride;
    };
    // 5 pixels * 3 = 15 bytes; alignment 0 or 1 keeps 15, and alignment 4 or 8 rounds it up to 16.
    const Case cases[] = {{0, 15}, {1, 15}, {4, 16}, {8, 16}};
    for (const Case& c : cases) {
        JpegDecodeOptions options;
        options.rowAlignment = c.alignment;
        JpegPicture picture;
        ASSERT_TRUE(DecodeJpeg(jpeg, options, picture).Ok());
        EXPECT_EQ(picture.stride, c.stride);
        EXPECT_EQ(picture.pixels.size(), c.stride * 3);
    }
}

TEST(JpegDecoder, StatusTextsNameTheRefusal) {
    EXPECT_STREQ(JpegStatusText(JpegStatus::Ok), "decoded");
    EXPECT_STREQ(JpegStatusText(JpegStatus::Damaged), "damaged data");
    EXPECT_STREQ(JpegStatusText(JpegStatus::TooManyScans), "too many scans");
    EXPECT_STREQ(JpegStatusText(JpegStatus::TooMuchWork), "too much work");
}

// The scans are counted as passes over the picture before their data is
// read: a progressive file made by an encoder stays far below the budget, a
// file of refinement scans over empty coefficients is ended at the scan that
// goes beyond it, however small the picture.
TEST(JpegDecoder, TheWorkBudgetCountsPassesOverThePicture) {
    const std::string bomb = orvtest::MakeScanBomb(96, 64);
    ASSERT_EQ(orvtest::kScanBombScans, orvtest::CountScans(bomb));
    struct Case {
        const char* name;
        std::string bytes;
        int maxScanPasses;
        JpegStatus status;
    };
    // A DC scan over all components counts one pass and three single-component scans count one
    // more, so the bomb's 42 single-component scans add 14 passes to the DC scan's 1: a budget of
    // 15 decodes it and 14 refuses it.
    const Case cases[] = {
        // One scan over every component, or one pass of scans over one each.
        {"baseline within one pass", MakeJpeg(JpegKind::Baseline, 96, 64), 1, JpegStatus::Ok},
        {"progressive beyond one pass", MakeJpeg(JpegKind::Progressive, 96, 64), 1, JpegStatus::TooMuchWork},
        {"progressive within the default", MakeJpeg(JpegKind::Progressive, 96, 64), JpegLimits{}.maxScanPasses,
         JpegStatus::Ok},
        // DC, the three first AC scans and 39 refinements: 15 passes.
        {"refinement scans within 15 passes", bomb, 15, JpegStatus::Ok},
        {"refinement scans beyond 14 passes", bomb, 14, JpegStatus::TooMuchWork},
        {"refinement scans beyond the default", bomb, JpegLimits{}.maxScanPasses, JpegStatus::TooMuchWork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegDecodeOptions options;
        options.limits.maxScanPasses = c.maxScanPasses;
        JpegPicture picture;
        const JpegDecodeResult result = DecodeJpeg(c.bytes, options, picture);
        EXPECT_EQ(result.status, c.status) << result.detail;
        if (c.status == JpegStatus::TooMuchWork) {
            EXPECT_EQ(result.detail, "more than " + std::to_string(c.maxScanPasses) + " passes over the picture");
            EXPECT_TRUE(picture.pixels.empty());
        }
    }
}

// The picture that takes seconds of work: 6320 x 6320 in 43 scans, within
// the caps on pixels, scans and memory. With the pass budget lifted, the
// budget of processor time still ends it, many times sooner than its work
// would take; the pass budget alone ends it as well.
TEST(JpegDecoder, TheWorkBudgetEndsTheLargeScanBomb) {
    const std::string bomb = orvtest::MakeScanBomb(6320, 6320);
    // Under 300 KB of file declares 6320 * 6320 = 39,942,400 pixels.
    EXPECT_LT(bomb.size(), 300u * 1024);
    struct Case {
        const char* name;
        int maxScanPasses;
    };
    // With passes at 1000 only the processor-time budget can end the decode; the second case keeps
    // the default pass budget.
    const Case cases[] = {{"processor time", 1000}, {"passes", JpegLimits{}.maxScanPasses}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegDecodeOptions options;
        options.limits.maxScanPasses = c.maxScanPasses;
        // As the mosaic decodes it, to keep the test's output small.
        options.fitWidth = 100;
        options.fitHeight = 100;
        JpegPicture picture;
        const JpegDecodeResult result = DecodeJpeg(bomb, options, picture);
        EXPECT_EQ(result.status, JpegStatus::TooMuchWork) << result.detail;
    }
}

TEST(JpegDecoder, NoProcessorTimeEndsEveryDecode) {
    JpegDecodeOptions options;
    options.limits.maxWorkTime = std::chrono::milliseconds(0);
    for (JpegKind kind : {JpegKind::Baseline, JpegKind::Progressive}) {
        JpegPicture picture;
        const JpegDecodeResult result = DecodeJpeg(MakeJpeg(kind, 64, 48), options, picture);
        // A zero budget ends even the small baseline decode, and the detail names the budget in
        // milliseconds.
        EXPECT_EQ(result.status, JpegStatus::TooMuchWork);
        EXPECT_EQ(result.detail, "more than 0 ms of work");
        EXPECT_TRUE(picture.pixels.empty());
    }
}

// A picture is refused before it is decoded when it declares more than four
// times the area it was asked for; a size of 0 asks for nothing, and the
// caps hold whatever was asked.
TEST(JpegDecoder, APictureFarLargerThanAskedIsRefusedBeforeDecoding) {
    const std::string jpeg = MakeJpeg(JpegKind::Baseline, 64, 48);
    struct Case {
        int askedWidth;
        int askedHeight;
        std::string declared;
        JpegStatus status;
        const char* detail;
    };
    // 64 * 48 = 3072; asked 32 x 24 is 768, and 4 * 768 = 3072 passes, while 32 x 23 is 736, and 4
    // * 736 = 2944 refuses. The 16000 x 16000 file is refused by the size limit although the asked
    // area is larger, and the large scan bomb is refused as TooLarge before any scan is read,
    // since 4 * 160 * 90 = 57600.
    const Case cases[] = {
        {64, 48, jpeg, JpegStatus::Ok, ""},
        {32, 24, jpeg, JpegStatus::Ok, ""},  // exactly four times
        {32, 23, jpeg, JpegStatus::TooLarge, "declared size 64 x 48 is more than 4 times the 32 x 23 asked for"},
        {1, 1, jpeg, JpegStatus::TooLarge, "declared size 64 x 48 is more than 4 times the 1 x 1 asked for"},
        {0, 0, jpeg, JpegStatus::Ok, ""},
        {-5, 48, jpeg, JpegStatus::Ok, ""},
        {96, 16, jpeg, JpegStatus::Ok, ""},  // another shape, less area
        {20000, 20000, orvtest::WithDeclaredSize(jpeg, 16000, 16000), JpegStatus::TooLarge,
         "declared size 16000 x 16000 is beyond the limit"},
        {160, 90, orvtest::MakeScanBomb(6320, 6320), JpegStatus::TooLarge,
         "declared size 6320 x 6320 is more than 4 times the 160 x 90 asked for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.askedWidth << " x " << c.askedHeight);
        JpegDecodeOptions options;
        options.askedWidth = c.askedWidth;
        options.askedHeight = c.askedHeight;
        JpegPicture picture;
        const JpegDecodeResult result = DecodeJpeg(c.declared, options, picture);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.detail, c.detail);
    }
}

}  // namespace
