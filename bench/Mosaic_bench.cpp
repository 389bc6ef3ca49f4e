// The mosaic with 30 simulated student PCs on loopback, each serving its
// 1280 x 800 desktop scaled to the size it is asked for, through the real
// server, screenshot hand-over, decode threads and tiles on a Qt event loop.
// Reports the pictures shown per second and the share of the main thread
// spent taking the pictures in (hand-over and next request) and painting,
// and its whole CPU time; also the rate and share without the pauses between
// cycles. Beside it, in the same run, the tile's decode of the same pictures
// against bare libjpeg-turbo at the same scale.
//
// Then the mosaic's pace with 12 honest students, alone and beside one
// student whose answers the console refuses and one whose PC does not
// answer: the pictures per second that each honest student gets in the
// steady state, both runs in the same repetition, and their ratio.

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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using orvbench::NowNs;
using orvbench::RunLoopUntil;

constexpr int kStudents = 30;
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
    void ScreenshotFailed(CKemUser* user) override { m_views.ScreenshotFailed(user); }

    int pictures = 0;
    int64_t handOverNs = 0;
    std::vector<int64_t> arrivals;  // when each picture reached the main thread

private:
    IScreenshotSink& m_views;
};

// The program's two views behind the views object, with their settings in a
// document of their own, and the timing sink between them and the server's
// hand-over for as long as this lives.
class TimedViews {
public:
    TimedViews() : settings(NewRoot()), sink(Make()) { m_before = SetScreenshotSink(&sink); }
    ~TimedViews() {
        views->CloseMosaic();
        SetScreenshotSink(m_before);
    }
    TimedViews(const TimedViews&) = delete;
    TimedViews& operator=(const TimedViews&) = delete;

    IXMLRootType settings;
    orvtest::RecordingStudentCommands commands;
    TfrmMosaik* mosaic = nullptr;
    std::unique_ptr<ConsoleViews> views;
    TimingSink sink;

private:
    ConsoleViews& Make() {
        ScreenViewServices services = ListScreenViewServices([] {});
        services.settings = [this] { return IXMLNode(settings.Config()); };
        ViewWindows windows;
        auto mosaicForm = std::make_unique<TfrmMosaik>(services);
        mosaic = mosaicForm.get();
        windows.screenView = std::make_unique<TScreenForm>(services);
        windows.mosaic = std::move(mosaicForm);
        views = std::make_unique<ConsoleViews>(commands, std::move(windows));
        return *views;
    }

    IScreenshotSink* m_before = nullptr;
};

// A student's desktop scaled to the size asked for, as the student program
// does; made once per size, so that the simulated PC answers at once.
class ScaledDesktop {
public:
    ScaledDesktop(uint8_t red, uint8_t green, uint8_t blue) : m_tint{red, green, blue} {}
    std::string At(int w, int h) {
        std::lock_guard guard(m_lock);
        std::string& picture = m_made[{w, h}];
        if (picture.empty()) {
            picture = orvtest::MakeTintedJpeg(std::max(w, 1), std::max(h, 1), m_tint[0], m_tint[1], m_tint[2], 80);
        }
        return picture;
    }

private:
    const uint8_t m_tint[3];
    std::mutex m_lock;  // guards m_made
    std::map<std::pair<int, int>, std::string> m_made;
};

SimulatedStudent::PictureMaker MakerOf(const std::shared_ptr<ScaledDesktop>& desktop) {
    return [desktop](int w, int h) { return desktop->At(w, h); };
}

struct DecodeCosts {
    double oursMs = 0;
    double bareMs = 0;
};

// The tile's decode of pictures of its size through the hardened decoder,
// budget and all, against bare libjpeg-turbo.
DecodeCosts CompareDecodes(const std::vector<std::string>& pictures, int w, int h) {
    int64_t ours = 0, bare = 0;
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
                    benchmark::DoNotOptimize(orvbench::BareJpegDecode(jpeg));
                    bare += NowNs() - start;
                }
            }
        }
    }
    const double count = static_cast<double>(kDecodeRounds) * static_cast<double>(pictures.size());
    return DecodeCosts{ours / count / 1e6, bare / count / 1e6};
}

void BM_MosaicWithThirtyStudents(benchmark::State& state) {
    auto& app = *static_cast<orvbench::PaintTimingApplication*>(QApplication::instance());
    ClassFixture cls;
    QtInvokerBinding binding(cls.Server().Invoker());
    cls.Server().Table().AddHandler("SetScreen", SrvSetScreenHandler);

    std::vector<std::shared_ptr<ScaledDesktop>> desktops;
    for (int i = 0; i < kStudents; ++i) {
        const std::string n = std::to_string(i + 1);
        CKemUser* user = cls.AddStudent("Name" + n, "Vorname" + n, "PC" + n);
        if (user == nullptr) {
            state.SkipWithError("no student");
            return;
        }
        desktops.push_back(std::make_shared<ScaledDesktop>(static_cast<uint8_t>(40 + 7 * i),
                                                           static_cast<uint8_t>(200 - 5 * i), 120));
        cls.Student(static_cast<size_t>(i)).SetScreenPictureMaker(MakerOf(desktops.back()));
        user->ScreenView = true;
    }

    TimedViews timed;
    TfrmMosaik* mosaic = timed.mosaic;
    ConsoleViews* views = timed.views.get();
    TimingSink& sink = timed.sink;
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
    std::vector<std::string> pictures;
    for (const auto& desktop : desktops) pictures.push_back(desktop->At(RectWidth(area), RectHeight(area)));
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
    state.counters["decode_bare_ms"] = costs.bareMs;
    state.counters["decode_ratio"] = costs.bareMs > 0 ? costs.oursMs / costs.bareMs : 0;

    app.watch = nullptr;
}
BENCHMARK(BM_MosaicWithThirtyStudents)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kHonest = 12;
// Cycles measured per run, after the warm-up.
constexpr int kPaceCycles = 5;
constexpr int kPaceRepetitions = 5;

// Twelve honest students, then one whose answers announce a picture larger
// than the console takes ("out of range") and one whose PC does not answer.
struct PaceClass {
    PaceClass() : binding(cls.Server().Invoker()) {
        cls.Server().Table().AddHandler("SetScreen", SrvSetScreenHandler);
        for (int i = 0; i < kHonest + 2; ++i) {
            const std::string n = std::to_string(i + 1);
            CKemUser* user = cls.AddStudent("Name" + n, "Vorname" + n, "PC" + n);
            if (user == nullptr) return;
            students.push_back(user);
            auto desktop = std::make_shared<ScaledDesktop>(static_cast<uint8_t>(40 + 11 * i),
                                                           static_cast<uint8_t>(200 - 9 * i), 120);
            cls.Student(static_cast<size_t>(i)).SetScreenPictureMaker(MakerOf(desktop));
        }
        cls.Student(kHonest).SetAnnouncedScreenSize(kScreenShotMaxSize + 1);
        cls.Student(kHonest + 1).SetSilent(true);
    }
    bool Complete() const { return students.size() == kHonest + 2; }
    CKemUser* Silent() const { return students[kHonest + 1]; }

    ClassFixture cls;
    QtInvokerBinding binding;
    std::vector<CKemUser*> students;
};

// The pictures per second that each honest student gets in the steady
// state: with the others beside them, once the silent one has let his first
// wait run out. Every picture shown is an honest student's: the refused
// answers and the silent PC give none. 0 when the run did not finish.
double HonestRate(PaceClass& pace, ConsoleViews& views, TfrmMosaik& mosaic, TimingSink& sink, bool beside) {
    for (int i = 0; i < kHonest + (beside ? 2 : 0); ++i) pace.students[static_cast<size_t>(i)]->ScreenView = true;
    sink.arrivals.clear();
    sink.pictures = 0;
    views.ShowMosaic();
    const auto silentTurned = [&] {
        TPanelWin* tile = mosaic.Tiles().FindTile(pace.Silent());
        return tile != nullptr && tile->Pacing().Silent();
    };
    // One whole cycle, and the silent student's first wait.
    const bool warm = RunLoopUntil([&] { return sink.pictures >= kHonest && (!beside || silentTurned()); },
                                   std::chrono::seconds(60));
    const size_t first = static_cast<size_t>(sink.pictures);
    const size_t last = first + static_cast<size_t>(kPaceCycles * kHonest);
    const bool done =
        warm && RunLoopUntil([&] { return sink.arrivals.size() > last; }, std::chrono::seconds(120));
    views.CloseMosaic();
    if (!done) return 0;
    // Pictures i and i + 12 k are k whole cycles apart, wherever i falls.
    const double seconds = static_cast<double>(sink.arrivals[last] - sink.arrivals[first]) / 1e9;
    return seconds > 0 ? kPaceCycles / seconds : 0;
}

void BM_MosaicPaceBesideRefusingAndSilentStudents(benchmark::State& state) {
    PaceClass pace;
    if (!pace.Complete()) {
        state.SkipWithError("no student");
        return;
    }
    TimedViews timed;
    ConsoleViews& views = *timed.views;
    TfrmMosaik& mosaic = *timed.mosaic;
    TimingSink& sink = timed.sink;

    static int repetition = 0;
    double alone = 0, beside = 0;
    for (auto _ : state) {
        // Each run first in every other repetition, so that a drift of the
        // machine favours neither.
        if (repetition++ % 2 == 0) {
            alone = HonestRate(pace, views, mosaic, sink, false);
            beside = HonestRate(pace, views, mosaic, sink, true);
        } else {
            beside = HonestRate(pace, views, mosaic, sink, true);
            alone = HonestRate(pace, views, mosaic, sink, false);
        }
        if (alone <= 0 || beside <= 0) state.SkipWithError("the cycles did not end");
    }
    state.counters["honest_students"] = kHonest;
    state.counters["pictures_per_s_alone"] = alone;
    state.counters["pictures_per_s_beside"] = beside;
    state.counters["ratio_beside_to_alone"] = alone > 0 ? beside / alone : 0;
}

double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double Most(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

BENCHMARK(BM_MosaicPaceBesideRefusingAndSilentStudents)
    ->Iterations(1)
    ->Repetitions(kPaceRepetitions)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
