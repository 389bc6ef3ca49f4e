// Packs a tree of mixed files (compressible text, incompressible random data,
// many small files) with CZipArchiv, beside Info-ZIP's "zip -6 -r -q" of the
// same tree in the same run, so that the time and size ratios hold on a busy
// machine. The archive packs on every core; the same packing on its own
// thread shows what the other cores bring (and that the bytes are the same).
// ORV_BENCH_ZIP_MB sets the tree's size (default 200).

#include "base/ZipArchiv.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp below so that the zip child runs with this process's environment, PATH
// included.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr size_t kDefaultMegabytes = 200;
constexpr size_t kMiB = 1024 * 1024;

// Unset, empty, non-numeric or non-positive values fall back to 200 MiB; strtol reads a leading
// number, so "64abc" gives 64 and "abc" gives 0, which falls back.
size_t TreeMegabytes() {
    const char* value = std::getenv("ORV_BENCH_ZIP_MB");
    if (value == nullptr || *value == '\0') return kDefaultMegabytes;
    const long parsed = std::strtol(value, nullptr, 10);
    return parsed > 0 ? static_cast<size_t>(parsed) : kDefaultMegabytes;
}

// Words drawn with a skewed distribution: compresses about as well as source
// code or prose (roughly 3:1 at level 6).
std::string TextLike(size_t size, std::mt19937& random) {
    // Built once on first use from its own fixed seed, so every call draws from the same 2000
    // words of 2 to 10 letters, whatever the caller's generator.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> list;
        std::mt19937 seed(7);
        for (int i = 0; i < 2000; ++i) {
            std::string word;
            const int length = 2 + static_cast<int>(seed() % 9);
            for (int j = 0; j < length; ++j) word += static_cast<char>('a' + seed() % 26);
            list.push_back(word);
        }
        return list;
    }();
    // With p = 0.01 low indices are far likelier (mean about 99), so a few hundred words make up
    // most of the text; the repeats are what deflate finds, and the modulo only rarely wraps a
    // draw past 2000.
    std::geometric_distribution<size_t> pick(0.01);
    std::string text;
    // A word of at most 10 letters plus its separator overshoots size by at most 10 bytes, so the
    // 16 spare bytes spare a reallocation before the trim.
    text.reserve(size + 16);
    while (text.size() < size) {
        text += words[pick(random) % words.size()];
        // About one word in twelve ends a line.
        text += random() % 12 == 0 ? '\n' : ' ';
    }
    text.resize(size);
    return text;
}

std::string RandomBytes(size_t size, std::mt19937_64& random) {
    std::string bytes(size, '\0');
    size_t i = 0;
    // One 64-bit draw fills 8 bytes at a time and the tail is filled a byte per draw: for 13
    // bytes, one draw gives bytes 0 to 7 and five draws give 8 to 12.
    for (; i + 8 <= size; i += 8) {
        const uint64_t v = random();
        std::memcpy(&bytes[i], &v, 8);
    }
    for (; i < size; ++i) bytes[i] = static_cast<char>(random());
    return bytes;
}

// Built by appending: g++ 12 warns falsely about "literal" + std::string.
std::string Numbered(const char* prefix, size_t number, const char* suffix = "") {
    std::string name = prefix;
    name += std::to_string(number);
    name += suffix;
    return name;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// 45 % large text files, 45 % large random files, 10 % small text files of
// 1 to 16 KiB spread over nested folders.
struct Tree {
    fs::path base;  // holds "tree" and the archives
    fs::path root;
    uint64_t bytes = 0;
    size_t files = 0;
    double seconds = 0;

    explicit Tree(size_t megabytes) {
        const auto start = std::chrono::steady_clock::now();
        // mkdtemp replaces the X's in place, so the template must be a writable array rather than
        // a literal.
        char pattern[] = "/tmp/orv_zipbench_XXXXXX";
        base = mkdtemp(pattern);
        root = base / "tree";
        fs::create_directories(root / "text");
        fs::create_directories(root / "binary");
        // Fixed seeds make the tree's contents the same in every run, so times and sizes compare
        // across runs.
        std::mt19937 random(42);
        std::mt19937_64 random64(43);
        const size_t total = megabytes * kMiB;
        const size_t bigFile = 8 * kMiB;
        auto fill = [&](const fs::path& folder, size_t budget, bool text) {
            for (size_t done = 0, i = 0; done < budget; ++i) {
                // Sizes cycle 8, 7, 6, 5 MiB and the last file takes what is left: the default 90
                // MiB share gives three cycles (78 MiB), then 8 MiB and a 4 MiB file, 14 files in
                // all.
                const size_t size = std::min(bigFile - (i % 4) * kMiB, budget - done);
                WriteFile(folder / Numbered("file", i, text ? ".txt" : ".bin"),
                          text ? TextLike(size, random) : RandomBytes(size, random64));
                done += size;
                bytes += size;
                ++files;
            }
        };
        fill(root / "text", total * 45 / 100, true);
        fill(root / "binary", total * 45 / 100, false);
        // Taken as the remainder so that any rounding of the two 45 % shares lands here; at 200
        // MiB it is 20 MiB.
        const size_t smallBudget = total - total * 45 / 100 * 2;
        for (size_t done = 0, i = 0; done < smallBudget; ++i) {
            // Each d folder holds 100 consecutive files, spread over up to seven e folders by i
            // modulo 7.
            const fs::path folder = root / "small" / Numbered("d", i / 100) / Numbered("e", i % 7);
            fs::create_directories(folder);
            // 1024 plus 0 to 15359 bytes, so 1 KiB to just under 16 KiB, the last file capped by
            // the budget.
            const size_t size = std::min<size_t>(1024 + random() % (15 * 1024), smallBudget - done);
            WriteFile(folder / Numbered("s", i, ".txt"), TextLike(size, random));
            done += size;
            bytes += size;
            ++files;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The error_code overload keeps removal failures from throwing out of the destructor.
    ~Tree() {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
};

// A function-local static: the tree is generated on first use, once for the process, and removed
// at exit.
Tree& SharedTree() {
    static Tree tree(TreeMegabytes());
    return tree;
}

bool HaveInfoZip() {
    // Only these paths are checked, while RunInfoZip lets posix_spawnp search PATH.
    for (const char* folder : {"/usr/bin/zip", "/usr/local/bin/zip", "/bin/zip"}) {
        if (access(folder, X_OK) == 0) return true;
    }
    return false;
}

// Runs Info-ZIP in base on "tree"; true when it exited with 0.
bool RunInfoZip(const fs::path& base, const fs::path& archive) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changing to base before the exec makes zip store entries under "tree/" rather than full
    // paths; the archive path is absolute, so it still lands in base.
    posix_spawn_file_actions_addchdir_np(&actions, base.c_str());
    std::string out = archive.string();
    std::vector<char*> argv = {const_cast<char*>("zip"), const_cast<char*>("-6"), const_cast<char*>("-r"),
                               const_cast<char*>("-q"), out.data(), const_cast<char*>("tree"), nullptr};
    pid_t pid = -1;
    // posix_spawnp returns an error number instead of setting errno.
    const int error = posix_spawnp(&pid, "zip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    int status = 0;
    // A wait interrupted by a signal is retried; any other failure counts as a failed run.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A signal or a nonzero exit code both count as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// threads 0: one per core, as the console packs; 1: the archive's own thread.
bool PackWithCZipArchiv(const fs::path& root, const fs::path& archive, unsigned threads = 0) {
    auto zip = MakeRef<CZipArchiv>();
    if (!zip->Create(archive.string())) return false;
    zip->SetPacking(threads);
    const int added = zip->AddDirectory(root.string());
    // Close runs first, so the archive is closed even when nothing was added; the pack fails
    // unless both hold.
    return zip->Close() && added > 0;
}

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint64_t FileSize(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration packs the tree with both; the reported time is CZipArchiv's.
void BM_ZipPack(benchmark::State& state) {
    if (!HaveInfoZip()) {
        state.SkipWithError("Info-ZIP's zip is not installed; nothing to compare with");
        return;
    }
    Tree& tree = SharedTree();
    const fs::path ours = tree.base / "ours.zip";
    const fs::path theirs = tree.base / "infozip.zip";
    const fs::path single = tree.base / "single.zip";
    double ourSeconds = 0;
    double theirSeconds = 0;
    double singleSeconds = 0;
    for (auto _ : state) {
        // The old archives are removed so that zip writes a new one rather than updating the last
        // iteration's.
        fs::remove(ours);
        fs::remove(theirs);
        fs::remove(single);
        auto start = std::chrono::steady_clock::now();
        if (!RunInfoZip(tree.base, theirs)) {
            state.SkipWithError("zip failed");
            return;
        }
        theirSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        if (!PackWithCZipArchiv(tree.root, ours)) {
            state.SkipWithError("CZipArchiv failed");
            return;
        }
        const double elapsed = Seconds(start);
        ourSeconds += elapsed;
        // With UseManualTime only this elapsed time becomes the benchmark's time; the other two
        // packs are kept in counters.
        state.SetIterationTime(elapsed);
        // The same on the archive's own thread: what the other cores bring.
        start = std::chrono::steady_clock::now();
        if (!PackWithCZipArchiv(tree.root, single, 1)) {
            state.SkipWithError("CZipArchiv on one thread failed");
            return;
        }
        singleSeconds += Seconds(start);
    }
    // The fixed three iterations make each *_s counter a mean over three packs.
    const double iterations = static_cast<double>(state.iterations());
    const uint64_t ourSize = FileSize(ours);
    const uint64_t theirSize = FileSize(theirs);
    state.counters["tree_MB"] = static_cast<double>(tree.bytes) / kMiB;
    state.counters["files"] = static_cast<double>(tree.files);
    state.counters["gen_s"] = tree.seconds;
    state.counters["ours_s"] = ourSeconds / iterations;
    state.counters["infozip_s"] = theirSeconds / iterations;
    // A ratio of sums, below 1 when CZipArchiv is faster than Info-ZIP.
    state.counters["time_ratio"] = ourSeconds / theirSeconds;
    state.counters["one_thread_s"] = singleSeconds / iterations;
    // Single-thread time over parallel time: 12 s on one thread against 3 s on all cores gives
    // 4.0.
    state.counters["speedup"] = singleSeconds / ourSeconds;
    state.counters["threads"] = static_cast<double>(std::thread::hardware_concurrency());
    // Compares the last iteration's two CZipArchiv archives whole, read into memory; 1 means the
    // thread count did not change a byte.
    state.counters["same_bytes"] = FileBytes(ours) == FileBytes(single) ? 1 : 0;
    state.counters["ours_MB"] = static_cast<double>(ourSize) / kMiB;
    state.counters["infozip_MB"] = static_cast<double>(theirSize) / kMiB;
    // An empty or missing Info-ZIP archive reports 0 instead of dividing by zero.
    state.counters["size_ratio"] = theirSize ? static_cast<double>(ourSize) / static_cast<double>(theirSize) : 0;
    state.SetBytesProcessed(static_cast<int64_t>(tree.bytes) * state.iterations());
}

}  // namespace

BENCHMARK(BM_ZipPack)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
