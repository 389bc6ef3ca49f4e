// Cost of the hardened JPEG decoder: a 1280 x 800 screenshot decoded through
// the QImage wrapper that the screen views use, beside bare libjpeg-turbo
// decoding the same bytes with the same settings (24-bit RGB, accurate DCT,
// smooth upsampling) and its stock error handling. The two alternate within
// each iteration, so the ratio holds on a busy machine. A second figure shows
// the mosaic's fitted decode of the same picture for a tile of 200 x 125.

#include "bench/BareJpegDecode.h"
#include "tests/support/JpegFixtures.h"
#include "ui/JpegImage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

const std::string& Screenshot() {
    static const std::string jpeg = orvtest::MakeJpeg(orvtest::JpegKind::Baseline, kWidth, kHeight, 80);
    return jpeg;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Ours>
void CompareWithBare(benchmark::State& state, Ours ours) {
    const std::string& jpeg = Screenshot();
    double ourSeconds = 0;
    double bareSeconds = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        oursFirst = !oursFirst;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) == oursFirst) {
                ours(jpeg);
                ourSeconds += Seconds(start);
            } else {
                benchmark::DoNotOptimize(orvbench::BareJpegDecode(jpeg));
                bareSeconds += Seconds(start);
            }
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ourSeconds / iterations * 1000;
    state.counters["bare_ms"] = bareSeconds / iterations * 1000;
    state.counters["ratio"] = ourSeconds / bareSeconds;
}

void BM_ScreenViewDecode(benchmark::State& state) {
    CompareWithBare(state, [](const std::string& jpeg) {
        const JpegImage decoded = DecodeJpegImage(jpeg);
        if (decoded.image.width() != kWidth) std::abort();
        benchmark::DoNotOptimize(decoded.image.constBits());
    });
}

void BM_MosaicTileDecode(benchmark::State& state) {
    CompareWithBare(state, [](const std::string& jpeg) {
        const JpegImage decoded = DecodeJpegImageToFit(jpeg, 200, 125);
        if (decoded.image.width() < 200) std::abort();
        benchmark::DoNotOptimize(decoded.image.constBits());
    });
}

}  // namespace

BENCHMARK(BM_ScreenViewDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MosaicTileDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
