// The seeds of the JPEG fuzz target are made from our own pixels by this
// test: run it with ORV_WRITE_JPEG_SEEDS=1 to write them into the corpus.
// Every run checks that each seed still is what its name says.
#include "picture/JpegDecoder.h"

#include "tests/support/JpegFixtures.h"
#include "tests/support/ScanBomb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using orvtest::JpegKind;
using orvtest::MakeJpeg;

struct Seed {
    const char* file;
    std::string bytes;
    JpegStatus status;
};

std::vector<Seed> Seeds() {
    const std::string baseline = MakeJpeg(JpegKind::Baseline, 32, 24);
    return {
        {"baseline.jpg", baseline, JpegStatus::Ok},
        {"progressive.jpg", MakeJpeg(JpegKind::Progressive, 32, 24), JpegStatus::Ok},
        {"grayscale.jpg", MakeJpeg(JpegKind::Grayscale, 32, 24), JpegStatus::Ok},
        {"truncated.jpg", baseline.substr(0, baseline.size() * 2 / 3), JpegStatus::Damaged},
        // Refinement scans over empty coefficients: ended by the work budget.
        {"refinement-scans.jpg", orvtest::MakeScanBomb(32, 24), JpegStatus::TooMuchWork},
    };
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(JpegSeeds, CorpusSeedsAreWhatTheirNamesSay) {
    const std::string folder = ORV_JPEG_SEED_DIR;
    const bool write = std::getenv("ORV_WRITE_JPEG_SEEDS") != nullptr;
    for (const Seed& seed : Seeds()) {
        SCOPED_TRACE(seed.file);
        const std::string path = folder + "/" + seed.file;
        if (write) std::ofstream(path, std::ios::binary | std::ios::trunc) << seed.bytes;
        const std::string bytes = ReadFile(path);
        ASSERT_FALSE(bytes.empty()) << path;
        JpegPicture picture;
        const JpegDecodeResult result = DecodeJpeg(bytes, {}, picture);
        EXPECT_EQ(result.status, seed.status) << result.detail;
        if (result.Ok()) {
            EXPECT_EQ(picture.width, 32);
        }
    }
}

}  // namespace
