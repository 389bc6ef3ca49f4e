// Distributes a 50 MB folder of mixed files to 30 students through the files
// tab's controller, as a teacher does it: the folder chosen as a "Verz.:"
// line, the start with its checks, the package and the transfer through the
// real student server. Beside it, in the same run, the same work done by
// outside tools: `zip -6 -r` of the folder and a plain TCP copy of the zip's
// bytes to 30 receivers. "ratio" is ours over theirs; the time of ours is
// split into packing, setting up the students' lists and sending.

#include "bench/LeanStudents.h"
#include "classroom/DistributionPackage.h"
#include "classroom/KemUserList.h"
#include "classroom/TransferConstants.h"
#include "console/files/ClassFolders.h"
#include "console/files/ConsoleTransferEngine.h"
#include "console/files/FilesTabController.h"
#include "tests/support/ServerFixture.h"
#include "ui/FileDialogs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStudents = 30;
constexpr auto kTransferTimeout = std::chrono::minutes(5);

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What a class folder holds: many small texts, some office-like files that
// pack well, pictures and archives that do not, and a few large ones.
size_t WriteMixedFolder(const fs::path& folder) {
    std::mt19937_64 random(7);
    const std::string words = "Aufgabe Lösung Klasse Übung Mathematik Deutsch Englisch Schule Text Seite ";
    auto text = [&](size_t size) {
        std::string out;
        out.reserve(size);
        while (out.size() < size) out += words.substr(random() % 40, 12) + (random() % 9 == 0 ? "\n" : " ");
        out.resize(size);
        return out;
    };
    auto noise = [&](size_t size) {
        std::string out(size, '\0');
        for (size_t i = 0; i + 8 <= size; i += 8) {
            const uint64_t v = random();
            std::memcpy(&out[i], &v, 8);
        }
        return out;
    };
    size_t total = 0;
    auto write = [&](const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        total += bytes.size();
    };
    for (int i = 0; i < 300; ++i) write(folder / "Texte" / ("blatt" + std::to_string(i) + ".txt"), text(16 * 1024));
    for (int i = 0; i < 12; ++i) write(folder / "Dokumente" / ("arbeit" + std::to_string(i) + ".odt"), text(1 << 20));
    for (int i = 0; i < 40; ++i) write(folder / "Bilder" / ("foto" + std::to_string(i) + ".jpg"), noise(300 * 1024));
    for (int i = 0; i < 3; ++i) write(folder / "Material" / ("paket" + std::to_string(i) + ".zip"), noise(4 << 20));
    write(folder / "Material" / "film.mp4", noise(9 << 20));
    return total;
}

// The tab's window as far as the benchmark needs one: it times the slow
// steps instead of showing wait windows.
class TimingHost : public IFilesTabHost {
public:
    void ApplyFilesState(const FilesTabState&) override {}
    void ShowSelectMenu(const std::vector<SelectMenuItem>&) override {}
    void SetSelectMenuVisible(bool) override {}
    void UpdateListHeader() override {}
    void RepaintList() override {}
    void CloseScreenView() override {}
    void CloseMosaic() override {}
    void BeginWait(const std::string&, const std::string& text) override {
        m_text = text;
        m_start = Clock::now();
    }
    void EndWait() override { (m_text == "Erstelle Transfer-Datei..." ? packing : initialising) += Seconds(m_start); }
    QWidget* DialogParent() override { return nullptr; }
    // The box at a transfer's end is no part of what is timed.
    void Post(std::function<void()>) override {}

    double packing = 0;
    double initialising = 0;

private:
    std::string m_text;
    Clock::time_point m_start;
};

class NoDialogs : public IFileDialogs {
public:
    std::optional<std::string> OpenFile(QWidget*, const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFile(QWidget*, const FileDialogRequest&) override { return std::nullopt; }
    std::vector<std::string> OpenFiles(QWidget*, const FileDialogRequest&) override { return {}; }
    std::optional<std::string> ChooseFolder(QWidget*, const FolderDialogRequest&) override { return std::nullopt; }
};

class BenchFolders : public IClassFolders {
public:
    std::string DistributeFolder() override { return folder; }
    std::string SharedFolder() override { return ""; }
    std::string ReturnFolder() override { return ""; }
    SelectMenuOptions MenuOptions() override { return {}; }
    std::string folder;
};

struct Classroom {
    fs::path root;
    fs::path folder;
    size_t folderBytes = 0;
    CKemUserList* previousList = nullptr;
    std::unique_ptr<CKemUserList> list;
    std::unique_ptr<ServerFixture> server;
    std::vector<std::unique_ptr<orvbench::LeanStudent>> students;

    bool Start() {
        char pattern[] = "/tmp/orv_filesbench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        root = pattern;
        folder = root / "Austeilen" / "Projekt";
        folderBytes = WriteMixedFolder(folder);
        previousList = glbKemUserList;
        list.reset(NewStudentList());
        glbKemUserList = list.get();
        server = std::make_unique<ServerFixture>();
        server->UseStudentHandlers();
        if (!server->Start()) return false;
        for (int i = 1; i <= kStudents; ++i) {
            students.push_back(std::make_unique<orvbench::LeanStudent>(i));
            if (!students.back()->Connect(server->Port())) return false;
        }
        return server->PumpUntil([&] { return list->CountLoggedOn() == kStudents; });
    }

    ~Classroom() {
        students.clear();
        if (server) server->Stop();
        server.reset();
        glbKemUserList = previousList;
        list.reset();
        DeleteDistributionPackage();
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};

// `zip -6 -r` of the folder, as the baseline of the packing; the archive's
// bytes, empty when zip failed.
std::string ZipWithTool(const fs::path& folder, const fs::path& archive) {
    std::error_code ignored;
    fs::remove(archive, ignored);
    const std::string command = "cd '" + folder.parent_path().string() + "' && zip -6 -r -q '" + archive.string() +
                                "' '" + folder.filename().string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(archive, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_FilesTabDistribution(benchmark::State& state) {
    Classroom room;
    if (!room.Start()) {
        state.SkipWithError("the classroom could not start or the students did not log on");
        return;
    }
    TimingHost host;
    ConsoleTransferEngine engine(room.list.get());
    BenchFolders folders;
    folders.folder = room.folder.parent_path().string();
    NoDialogs dialogs;
    FilesTabController files(host, engine, folders, dialogs);
    files.cbFileActionSelect(kActionDistribute, false);
    files.AddFolderLine(room.folder.string());

    double ours = 0, packing = 0, initialising = 0, zipSeconds = 0, plainSeconds = 0;
    size_t packageBytes = 0, zipBytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const std::string zipped = ZipWithTool(room.folder, room.root / "werkzeug.zip");
        zipSeconds += Seconds(start);
        if (zipped.empty()) {
            state.SkipWithError("zip failed");
            return;
        }
        zipBytes = zipped.size();
        start = Clock::now();
        if (!orvbench::PlainCopy(zipped, kStudents)) {
            state.SkipWithError("plain copy failed");
            return;
        }
        plainSeconds += Seconds(start);

        host.packing = host.initialising = 0;
        start = Clock::now();
        files.StartTransferClick();
        if (files.TransferActive() != kTransferDistribute) {
            state.SkipWithError("the distribution did not start");
            return;
        }
        // Measured while the transfer runs: its end removes the package.
        std::error_code noPackage;
        packageBytes = static_cast<size_t>(fs::file_size(GetPackagePath(kPackagePrefix), noPackage));
        if (noPackage) {
            state.SkipWithError("the distribution made no package");
            return;
        }
        // The list refresh ends the transfer when nothing runs any more.
        const bool ended = room.server->PumpUntil([&] { return room.list->CountTransferRunning() == 0; },
                                                  std::chrono::duration_cast<std::chrono::milliseconds>(kTransferTimeout));
        files.SetTransferActive(0);
        const double elapsed = Seconds(start);
        if (!ended) {
            state.SkipWithError("the distribution did not end in time");
            return;
        }
        ours += elapsed;
        packing += host.packing;
        initialising += host.initialising;
        state.SetIterationTime(elapsed);
    }
    uint64_t received = 0;
    for (const auto& student : room.students) received += student->Received();
    const double runs = static_cast<double>(state.iterations());
    state.counters["students"] = kStudents;
    state.counters["folder_MB"] = static_cast<double>(room.folderBytes) / (1 << 20);
    state.counters["package_MB"] = static_cast<double>(packageBytes) / (1 << 20);
    state.counters["zip_MB"] = static_cast<double>(zipBytes) / (1 << 20);
    state.counters["ours_s"] = ours / runs;
    state.counters["pack_s"] = packing / runs;
    state.counters["init_s"] = initialising / runs;
    state.counters["send_s"] = (ours - packing - initialising) / runs;
    state.counters["zip_s"] = zipSeconds / runs;
    state.counters["plain_s"] = plainSeconds / runs;
    state.counters["ratio"] = ours / (zipSeconds + plainSeconds);
    state.counters["received_ok"] =
        received == static_cast<uint64_t>(packageBytes) * kStudents * static_cast<uint64_t>(runs) ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_FilesTabDistribution)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
