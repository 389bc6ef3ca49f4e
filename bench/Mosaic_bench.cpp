// The mosaic with 30 simulated student PCs on loopback, each serving a
// 1280 x 800 JPEG of its desktop whatever size it is asked for, through the
// real server, screenshot hand-over and tiles on a Qt event loop. Reports the
// pictures shown per second and the share of the main thread spent taking
// the pictures in (hand-over and next request) and painting (with the
// decoding the tiles do when they paint), and its whole CPU time; also the
// rate and share without the pauses between cycles. Beside it,
// in the same run, the tile's decode of the same pictures against bare
// libjpeg-turbo at the same scale, and at full scale.

#include "bench/BareJpegDecode.h"
#include "bench/BenchQt.h"
#include "classroom/KemUser.h"
#include "classroom/QtInvokerBinding.h"
#include "classroom/ScreenShots.h"
#include "console/screenviews/MosaicForm.h"
#include "console/screenviews/ScreenForm.h"
#include "console/views/ConsoleViews.h"
#include "schooldata/XmlDocument.h"
#include "tests/support/ClassFixture.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/StudentListFakes.h"
#include "ui/JpegImage.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using orvbench::NowNs;
using orvbench::RunLoopUntil;

constexpr int kStudents = 30;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kMeasuredCycles = 3;
constexpr int kDecodeRounds = 20;

int64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Stands between the hand-over and the views object, timing what each
// picture costs the main thread when it arrives.
class TimingSink : public IScreenshotSink {
public:
    explicit TimingSink(IScreenshotSink& views) : m_views(views) {}
    bool IsMosaicVisible() override { return m_views.IsMosaicVisible(); }
    bool IsScreenFormVisible() override { return m_views.IsScreenFormVisible(); }
    void ShowMosaicScreenshot(CKemUser* user, const std::string& jpeg) override {
        const int64_t start = NowNs();
        m_views.ShowMosaicScreenshot(user, jpeg);
        handOverNs += NowNs() - start;
        ++pictures;
        arrivals.push_back(start);
    }
    bool ShowScreenFormScreenshot(CKemUser* user, const std::string& jpeg) override {
        return m_views.ShowScreenFormScreenshot(user, jpeg);
    }
    void ShowScreenForm() override { m_views.ShowScreenForm(); }

    int pictures = 0;
    int64_t handOverNs = 0;
    std::vector<int64_t> arrivals;  // when each picture reached the main thread

private:
    IScreenshotSink& m_views;
};

// The smallest n/8 scale whose picture covers w x h.
int FitScale(int w, int h) {
    for (int n = 1; n < 8; ++n) {
        if ((kWidth * n + 7) / 8 >= w && (kHeight * n + 7) / 8 >= h) return n;
    }
    return 8;
}

struct DecodeCosts {
    double oursMs = 0;
    double bareSameScaleMs = 0;
    double bareFullMs = 0;
};

DecodeCosts CompareDecodes(const std::vector<std::string>& pictures, int w, int h) {
    const int scale = FitScale(w, h);
    int64_t ours = 0, bare = 0, full = 0;
    for (int round = 0; round < kDecodeRounds; ++round) {
        for (const std::string& jpeg : pictures) {
            // Alternating the order keeps a busy machine from favouring one.
            const bool oursFirst = (round % 2) == 0;
            for (int turn = 0; turn < 2; ++turn) {
                const int64_t start = NowNs();
                if ((turn == 0) == oursFirst) {
                    const JpegImage decoded = DecodeJpegImageToFit(jpeg, w, h);
                    if (!decoded.Ok()) std::abort();
                    benchmark::DoNotOptimize(decoded.image.constBits());
                    ours += NowNs() - start;
                } else {
                    benchmark::DoNotOptimize(orvbench::BareJpegDecode(jpeg, scale));
                    bare += NowNs() - start;
                }
            }
            const int64_t start = NowNs();
            benchmark::DoNotOptimize(orvbench::BareJpegDecode(jpeg));
            full += NowNs() - start;
        }
    }
    const double count = static_cast<double>(kDecodeRounds) * static_cast<double>(pictures.size());
    return DecodeCosts{ours / count / 1e6, bare / count / 1e6, full / count / 1e6};
}

void BM_MosaicWithThirtyStudents(benchmark::State& state) {
    auto& app = *static_cast<orvbench::PaintTimingApplication*>(QApplication::instance());
    ClassFixture cls;
    QtInvokerBinding binding(cls.Server().Invoker());
    cls.Server().Table().AddHandler("SetScreen", SrvSetScreenHandler);

    std::vector<std::string> pictures;
    for (int i = 0; i < kStudents; ++i) {
        const std::string n = std::to_string(i + 1);
        CKemUser* user = cls.AddStudent("Name" + n, "Vorname" + n, "PC" + n);
        if (user == nullptr) {
            state.SkipWithError("no student");
            return;
        }
        pictures.push_back(orvtest::MakeTintedJpeg(kWidth, kHeight, static_cast<uint8_t>(40 + 7 * i),
                                                   static_cast<uint8_t>(200 - 5 * i), 120, 80));
        cls.Student(static_cast<size_t>(i)).SetScreenPicture(pictures.back());
        user->ScreenView = true;
    }

    IXMLRootType settings = NewRoot();
    ScreenViewServices services = ListScreenViewServices([] {});
    services.settings = [&settings] { return IXMLNode(settings.Config()); };
    orvtest::RecordingStudentCommands students;
    ViewWindows windows;
    auto mosaicForm = std::make_unique<TfrmMosaik>(services);
    TfrmMosaik* mosaic = mosaicForm.get();
    windows.screenView = std::make_unique<TScreenForm>(services);
    windows.mosaic = std::move(mosaicForm);
    auto views = std::make_unique<ConsoleViews>(students, std::move(windows));
    TimingSink sink(*views);
    IScreenshotSink* viewsSink = SetScreenshotSink(&sink);
    // The mosaic window and its tiles.
    app.watch = [mosaic](QObject* receiver) {
        auto* widget = qobject_cast<QWidget*>(receiver);
        return widget != nullptr && widget->window() == mosaic;
    };

    views->ShowMosaic();
    // One whole cycle first, so that every tile exists and has a picture.
    if (!RunLoopUntil([&] { return sink.pictures >= kStudents; }, std::chrono::seconds(60))) {
        state.SkipWithError("the first cycle did not end");
    }

    double wallSec = 0;
    double busySec = 0;
    int shown = 0;
    int64_t handOverNs = 0, paintNs = 0, cpuNs = 0;
    for (auto _ : state) {
        const int target = sink.pictures + kMeasuredCycles * kStudents;
        const int before = sink.pictures;
        sink.handOverNs = 0;
        sink.arrivals.clear();
        app.paintNs = 0;
        const int64_t cpuStart = ThreadCpuNs();
        const int64_t start = NowNs();
        const bool done = RunLoopUntil([&] { return sink.pictures >= target; }, std::chrono::seconds(120));
        // The painting of the last picture.
        QApplication::processEvents();
        cpuNs = ThreadCpuNs() - cpuStart;
        if (!done) {
            state.SkipWithError("the cycles did not end");
            break;
        }
        shown = sink.pictures - before;
        wallSec = static_cast<double>(sink.arrivals.back() - start) / 1e9;
        // Each cycle from its first picture to its last, one picture's time
        // added for the request of the first.
        for (int cycle = 0; cycle < kMeasuredCycles; ++cycle) {
            const int64_t first = sink.arrivals[static_cast<size_t>(cycle * kStudents)];
            const int64_t last = sink.arrivals[static_cast<size_t>((cycle + 1) * kStudents - 1)];
            busySec += static_cast<double>(last - first) / 1e9 * kStudents / (kStudents - 1);
        }
        handOverNs = sink.handOverNs;
        paintNs = app.paintNs;
    }

    const TScreenRect& area = mosaic->Tiles().At(0)->PictureRect();
    const DecodeCosts costs = CompareDecodes(pictures, RectWidth(area), RectHeight(area));

    const double wallNs = wallSec * 1e9;
    const double workNs = static_cast<double>(handOverNs + paintNs);
    state.counters["students"] = kStudents;
    state.counters["pictures"] = shown;
    state.counters["pictures_per_s"] = wallSec > 0 ? shown / wallSec : 0;
    state.counters["tile_w"] = RectWidth(area);
    state.counters["tile_h"] = RectHeight(area);
    state.counters["main_cpu_share_pct"] = wallNs > 0 ? 100.0 * static_cast<double>(cpuNs) / wallNs : 0;
    state.counters["handover_paint_share_pct"] = wallNs > 0 ? 100.0 * workNs / wallNs : 0;
    state.counters["main_ms_per_picture"] = shown > 0 ? workNs / shown / 1e6 : 0;
    // Without the pauses between cycles: loopback students answer at once,
    // so there the console's own turn is all that is left.
    state.counters["busy_pictures_per_s"] = busySec > 0 ? shown / busySec : 0;
    state.counters["busy_handover_paint_share_pct"] = busySec > 0 ? 100.0 * workNs / (busySec * 1e9) : 0;
    state.counters["decode_ours_ms"] = costs.oursMs;
    state.counters["decode_bare_ms"] = costs.bareSameScaleMs;
    state.counters["decode_ratio"] = costs.bareSameScaleMs > 0 ? costs.oursMs / costs.bareSameScaleMs : 0;
    state.counters["decode_bare_full_ms"] = costs.bareFullMs;

    app.watch = nullptr;
    views->CloseMosaic();
    SetScreenshotSink(viewsSink);
    views.reset();
}
BENCHMARK(BM_MosaicWithThirtyStudents)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // No display: the mosaic is drawn into memory.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvbench::PaintTimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
