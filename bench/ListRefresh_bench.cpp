// The student list under a running distribution: 60 simulated student PCs on
// loopback each receive a file of a few MB through the real server and file
// transfer handlers, while the server's coalesced change notice refreshes the
// list view on a Qt event loop that pumps the main-thread invoker. Reports
// how often the list is refreshed, what share of the main thread the
// refreshes (and their painting) take, and how old the progress on screen
// gets, beside one refresh of the same rows timed alone in the same run.

#include "bench/BenchQt.h"
#include "classroom/CommandHandlers.h"
#include "classroom/FileTransferHandlers.h"
#include "classroom/KemCmd.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/QtInvokerBinding.h"
#include "console/studentlist/StudentListView.h"
#include "console/studentlist/UserListColumns.h"
#include "console/views/ConsoleViews.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StudentListFakes.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabBar>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using orvbench::NowNs;
using orvbench::RunLoopUntil;

// The count that InitDistribution must return, that CountLoggedOn must reach, and the number of
// progress traces built after log-on.
constexpr int kStudents = 60;
// 4 * 1024 * 1024 = 4,194,304 bytes, reported as file_MB 4.
constexpr size_t kFileBytes = 4u * 1024 * 1024;
// Number of refreshes whose times are averaged into the alone counters.
constexpr int kAloneRefreshes = 200;

// When each whole percent of a student's progress was first reached, taken
// on the server thread right after the handler that moved it.
struct ProgressTrace {
    // Entry p holds the NowNs stamp of the first handler call that saw percent p; 0 means not
    // reached yet, so the entries cover 0 to 100.
    std::array<std::atomic<int64_t>, 101> reached{};
    // The highest percent stamped so far; the next handler call starts filling from the entry
    // above it.
    std::atomic<int> percent{0};
    int shown = 0;  // main thread: the percent of the last refresh
};

// Read-only while the distribution runs.
std::map<const CKemUser*, std::unique_ptr<ProgressTrace>> gTraces;

// Runs the real read handler first, then stamps every percent between the last recorded one and
// the user's current Progress with the same time. For example, percent 3 and Progress 7 stamp
// entries 4 to 7. Connections whose user has no trace, such as the all entry or a failed cast,
// change nothing.
void TracedReadHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    SrvFileReadHandler(conn, cmd, commands);
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    CKemUser* user = srv ? srv->GetUser() : nullptr;
    const auto found = gTraces.find(user);
    if (found == gTraces.end()) return;
    ProgressTrace& trace = *found->second;
    const int now = user->FileList->Progress();
    const int64_t stamp = NowNs();
    for (int p = trace.percent.load() + 1; p <= now; ++p) {
        int64_t none = 0;
        // The exchange only succeeds while the entry is still 0, so the first stamp of a percent
        // is kept.
        trace.reached[static_cast<size_t>(p)].compare_exchange_strong(none, stamp);
    }
    // The percent only moves up, so a Progress reading below the recorded percent stamps nothing
    // and leaves the fill loop's starting point where it was.
    if (now > trace.percent) trace.percent = now;
}

// The fixed seed gives the same file contents on every run; each byte is the low byte of one
// generator output.
std::string RandomBytes(size_t size) {
    std::mt19937 random(42);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

void BM_ListRefreshDuringDistribution(benchmark::State& state) {
    // Relies on main having constructed a PaintTimingApplication before the benchmarks run.
    auto& app = *static_cast<orvbench::PaintTimingApplication*>(QApplication::instance());
    orvtest::TempDir root;
    root.WriteFile("teacher/aufgabe.bin", RandomBytes(kFileBytes));

    // The global list is swapped for a fresh one here and restored after the inner block has
    // destroyed the view and the server.
    CKemUserList* previous = glbKemUserList;
    auto list = std::make_unique<CKemUserList>();
    glbKemUserList = list.get();
    // This all entry is skipped when the traces are built, so traces belong to the students only.
    auto* all = new CKemUser("Alle", "", "", "Computer");
    all->IsAll = true;
    all->State = kUserLoggedOn;
    list->Add(all);

    orvtest::FakeStudentListHost host;
    orvtest::RecordingMainCommands mainCommands;
    orvtest::RecordingStudentCommands commands;
    ConsoleViews views(commands, {});
    {
        StudentListView view(host, views, mainCommands, commands);  // refreshes from glbKemUserList
        std::unique_ptr<QTabBar> tabs(StudentListView::MakeTabBar(nullptr));
        view.AttachTabBar(tabs.get());
        tabs->setCurrentIndex(kTabFiles);
        view.resize(1000, 1800);
        view.show();
        // The list view and its viewport.
        app.watch = [&view](QObject* receiver) { return receiver == &view || receiver == view.viewport(); };

        auto server = std::make_unique<ServerFixture>();
        QtInvokerBinding binding(server->Invoker());
        RegisterCommandHandlers(server->Table());
        server->Table().AddHandler("ReadFile", TracedReadHandler);
        server->Table().AddHandler("Identify", LinkStudentHandler);

        bool measuring = false;
        int refreshes = 0;
        int64_t refreshNs = 0;
        int64_t maxAgeNs = 0;
        int64_t maxRefreshNs = 0;
        // Runs on the main thread through the invoker binding. It refreshes whether or not
        // measuring is set, but only the measured window adds to the counters.
        server->Server().SetChangedHandler([&](const TListChange& change) {
            const int64_t start = NowNs();
            // As the console does: a progress tick repaints its rows only.
            if (change.structure) {
                view.RefreshUserList();
            } else {
                view.RepaintEntries(change.entries);
            }
            const int64_t end = NowNs();
            if (!measuring) return;
            ++refreshes;
            refreshNs += end - start;
            maxRefreshNs = std::max(maxRefreshNs, end - start);
            // For each row whose shown progress rose, the age is end minus the stamp of the first
            // percent past the last shown one. For example, shown 10 and row 14 give end minus
            // reached[11]. A zero stamp is not counted.
            for (const StudentRow& row : view.Rows()) {
                const auto found = gTraces.find(row.user.Get());
                if (found == gTraces.end()) continue;
                ProgressTrace& trace = *found->second;
                if (row.progress <= trace.shown) continue;
                // The oldest change this refresh brings to the screen.
                const int64_t since = trace.reached[static_cast<size_t>(trace.shown + 1)].load();
                if (since != 0) maxAgeNs = std::max(maxAgeNs, end - since);
                trace.shown = row.progress;
            }
        });
        if (!server->Start()) {
            state.SkipWithError("no server");
            return;
        }

        std::vector<std::unique_ptr<SimulatedStudent>> students;
        for (int i = 0; i < kStudents; ++i) {
            StudentIdentity identity;
            identity.pc = "PC" + std::to_string(100 + i);
            identity.name = "Schueler" + std::to_string(i);
            identity.vorname = "Vorname";
            auto student = std::make_unique<SimulatedStudent>(identity);
            root.MakeFolder("pc/" + identity.pc);
            student->SetHomeDir(root.Path("pc/" + identity.pc));
            if (!student->Connect(server->Port())) {
                state.SkipWithError("no connection");
                return;
            }
            students.push_back(std::move(student));
        }
        // Pumps the Qt loop so that log-on notices refresh the list while the loop waits up to 30
        // s.
        if (!RunLoopUntil([&] { return list->CountLoggedOn() == kStudents; }, std::chrono::seconds(30))) {
            state.SkipWithError("students not logged on");
            return;
        }
        {
            // The traces are built under the list's lock after every student has logged on, so
            // each student's user object exists. The map is not changed again until the
            // distribution has ended.
            CAutoCritSec guard(&list->LockSection());
            for (int i = 0; i < list->Count(); ++i) {
                CKemUser* user = list->GetUser(i);
                if (user && !user->IsAll) gTraces.emplace(user, std::make_unique<ProgressTrace>());
            }
        }

        double wallSec = 0;
        for (auto _ : state) {
            // Clears the old transfers so that InitDistribution sets up one transfer per student,
            // 60 in all.
            list->ClearTransfersAll();
            if (list->InitDistribution(root.Path("teacher/aufgabe.bin")) != kStudents) {
                state.SkipWithError("distribution not set up");
                break;
            }
            // Refreshes once before measuring starts and zeroes the paint time, so that set-up
            // work is not counted.
            view.RefreshUserList();
            app.paintNs = 0;
            measuring = true;
            const int64_t start = NowNs();
            list->StartTransfersAll();
            const bool ended = RunLoopUntil([&] { return list->CountTransferRunning() == 0; },
                                            std::chrono::seconds(120));
            // The wall time ends when the last transfer stops. The notices drained after it still
            // count as refreshes, because measuring stays true until the drain is done.
            const int64_t end = NowNs();
            // The last notices and their painting.
            RunLoopUntil([&] { return server->Invoker().Pending() == 0; }, std::chrono::seconds(5));
            QApplication::processEvents();
            measuring = false;
            if (!ended) {
                state.SkipWithError("distribution did not end");
                break;
            }
            wallSec = static_cast<double>(end - start) / 1e9;
        }
        // Paint time the application summed for the watched view and its viewport since it was
        // zeroed before the start.
        const int64_t paintNs = app.paintNs;

        // The same rows refreshed alone, with and without their painting.
        int64_t aloneNs = 0;
        int64_t alonePaintedNs = 0;
        // The time mark between the two calls splits each refresh from its painting. Each counter
        // is averaged over the 200 runs.
        for (int i = 0; i < kAloneRefreshes; ++i) {
            const int64_t start = NowNs();
            view.RefreshUserList();
            const int64_t mid = NowNs();
            view.repaint();
            const int64_t end = NowNs();
            aloneNs += mid - start;
            alonePaintedNs += end - start;
        }

        const double wallNs = wallSec * 1e9;
        state.counters["students"] = kStudents;
        state.counters["file_MB"] = static_cast<double>(kFileBytes) / (1024.0 * 1024.0);
        state.counters["wall_s"] = wallSec;
        state.counters["refreshes"] = refreshes;
        state.counters["refreshes_per_s"] = wallSec > 0 ? refreshes / wallSec : 0;
        // The refresh share of the wall time, for example 0.5 s of refreshes in 10 s of wall time
        // gives 5%.
        state.counters["refresh_share_pct"] = wallNs > 0 ? 100.0 * static_cast<double>(refreshNs) / wallNs : 0;
        state.counters["refresh_paint_share_pct"] =
            wallNs > 0 ? 100.0 * static_cast<double>(refreshNs + paintNs) / wallNs : 0;
        state.counters["refresh_mean_us"] = refreshes > 0 ? static_cast<double>(refreshNs) / refreshes / 1e3 : 0;
        state.counters["refresh_max_us"] = static_cast<double>(maxRefreshNs) / 1e3;
        state.counters["progress_age_max_ms"] = static_cast<double>(maxAgeNs) / 1e6;
        state.counters["alone_refresh_us"] = static_cast<double>(aloneNs) / kAloneRefreshes / 1e3;
        state.counters["alone_refresh_paint_us"] = static_cast<double>(alonePaintedNs) / kAloneRefreshes / 1e3;

        // Clears the watch before the view goes. The students disconnect before the server stops,
        // and the traces are cleared only after that, so no handler still looks them up.
        app.watch = nullptr;
        students.clear();
        server->Stop();
        gTraces.clear();
    }
    list.reset();
    glbKemUserList = previous;
}
// A single iteration timed in real time, reported in milliseconds.
BENCHMARK(BM_ListRefreshDuringDistribution)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The platform variable is set before the application object is constructed, and that object lives
// for the whole benchmark run.
int main(int argc, char** argv) {
    // No display: the list is drawn into memory.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvbench::PaintTimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
