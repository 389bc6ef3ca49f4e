// Cost of receiving protocol elements: the stream is appended to a receive
// buffer in 64 KB reads and fed to the queue, and every element's values are
// decoded, as the server thread does. Each figure has a baseline measured in
// the same run, plain Base64 decoding of the same values, and the run ends
// with the ratios, which hold on a noisy machine where absolute times do not.

#include "base/Base64.h"
#include "classroom/KemCmdList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr size_t kReadSize = 65536;
constexpr int kBlockSize = 32768;
constexpr int kBlockBuffer = 65536;

std::string RandomBytes(std::mt19937& random, size_t count) {
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

struct Stream {
    std::string wire;
    std::vector<std::string> attrValues;  // every Base64 attribute value
    std::vector<std::string> bodies;      // every Base64 body
};

void Add(Stream& stream, const TKemCmd& cmd) {
    stream.wire += cmd.GetText();
    if (!cmd.Body().empty())
        stream.bodies.push_back(std::string(cmd.Body()));
}

void AddValue(Stream& stream, TKemCmd& cmd, const char* name, const std::string& value) {
    cmd.SetAttr(name, value);
    stream.attrValues.push_back(TBase64::EncodeString(value));
}

// Collected file blocks as a student PC sends them.
const Stream& FileBlocks() {
    static const Stream stream = [] {
        Stream s;
        std::mt19937 random(1);
        for (int i = 0; i < 32; ++i) {
            const std::string block = RandomBytes(random, kBlockSize);
            TKemCmd cmd;
            cmd.Name = "WriteFile";
            AddValue(s, cmd, "to", "{HOME}\\KEM-Dateiaustausch\\Arbeit.odt");
            AddValue(s, cmd, "pos", std::to_string(i * kBlockSize));
            cmd.SetBodyBytes(block.data(), kBlockSize);
            Add(s, cmd);
        }
        return s;
    }();
    return stream;
}

// A busy class: status reports, pings, transfer answers and small blocks.
const Stream& SmallElements() {
    static const Stream stream = [] {
        Stream s;
        std::mt19937 random(2);
        for (int i = 0; i < 1000; ++i) {
            TKemCmd cmd;
            switch (i % 4) {
            case 0:
                cmd.Name = "BlockStatus";
                for (const char* name : {"pc", "sound", "inet", "cd", "usb", "printer", "klausur"})
                    AddValue(s, cmd, name, random() % 2 ? "1" : "0");
                break;
            case 1:
                cmd.Name = "Ping";
                break;
            case 2:
                cmd.Name = "ReadFile";
                AddValue(s, cmd, "from", "{HOME}\\KEM-Dateiaustausch\\Aufgabe.pdf");
                AddValue(s, cmd, "pos", std::to_string(i * 32768));
                AddValue(s, cmd, "count", "32768");
                break;
            default: {
                cmd.Name = "SetScreen";
                AddValue(s, cmd, "id", "1");
                AddValue(s, cmd, "pos", std::to_string(i * 192));
                AddValue(s, cmd, "size", "200000");
                const std::string block = RandomBytes(random, 192);
                cmd.SetBodyBytes(block.data(), static_cast<int>(block.size()));
                break;
            }
            }
            Add(s, cmd);
        }
        return s;
    }();
    return stream;
}

// The attributes that the handler of each element reads (the handlers name
// them as literals, whose length the compiler knows).
std::span<const std::string_view> AttributesOf(const std::string& name) {
    static constexpr std::string_view kBlockStatus[] = {"pc", "sound", "inet", "cd", "usb", "printer", "klausur"};
    static constexpr std::string_view kReadFile[] = {"from", "pos", "count"};
    static constexpr std::string_view kSetScreen[] = {"id", "pos", "size"};
    static constexpr std::string_view kWriteFile[] = {"to", "pos"};
    if (name == "BlockStatus")
        return kBlockStatus;
    if (name == "ReadFile")
        return kReadFile;
    if (name == "SetScreen")
        return kSetScreen;
    if (name == "WriteFile")
        return kWriteFile;
    return {};
}

// Receives the stream in reads of kReadSize and decodes what each element
// carries, as the server thread does (one connection's list, the elements
// handed back after use); returns the elements seen.
size_t Receive(const Stream& stream, std::vector<unsigned char>& block) {
    TKemCmdList list;
    size_t elements = 0;
    for (size_t pos = 0; pos < stream.wire.size(); pos += kReadSize) {
        list.Receive(std::string_view(stream.wire).substr(pos, kReadSize));
        while (std::unique_ptr<TKemCmd> cmd = list.Pop()) {
            ++elements;
            for (const std::string_view name : AttributesOf(cmd->Name))
                benchmark::DoNotOptimize(cmd->GetAttr(name));
            if (!cmd->Body().empty()) {
                int length = static_cast<int>(block.size());
                benchmark::DoNotOptimize(cmd->GetBodyBytes(block.data(), length));
            }
            list.Recycle(std::move(cmd));
        }
    }
    return elements;
}

void DecodeOnly(const Stream& stream, std::vector<unsigned char>& block) {
    for (const std::string& value : stream.attrValues)
        benchmark::DoNotOptimize(TBase64::DecodeString(value));
    for (const std::string& body : stream.bodies) {
        int length = static_cast<int>(block.size());
        benchmark::DoNotOptimize(TBase64::DecodeToBuffer(block.data(), length, body));
    }
}

void BM_FileBlocks_Receive(benchmark::State& state) {
    std::vector<unsigned char> block(kBlockBuffer);
    for (auto _ : state)
        benchmark::DoNotOptimize(Receive(FileBlocks(), block));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FileBlocks().wire.size()));
}

void BM_FileBlocks_Base64Baseline(benchmark::State& state) {
    std::vector<unsigned char> block(kBlockBuffer);
    for (auto _ : state)
        DecodeOnly(FileBlocks(), block);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FileBlocks().wire.size()));
}

void BM_SmallElements_Receive(benchmark::State& state) {
    std::vector<unsigned char> block(kBlockBuffer);
    for (auto _ : state)
        benchmark::DoNotOptimize(Receive(SmallElements(), block));
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_SmallElements_Base64Baseline(benchmark::State& state) {
    std::vector<unsigned char> block(kBlockBuffer);
    for (auto _ : state)
        DecodeOnly(SmallElements(), block);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// One element arriving a byte per read: the cost per byte must not grow
// with the element's size.
void BM_TrickledElement(benchmark::State& state) {
    const std::string body(static_cast<size_t>(state.range(0)), 'Q');
    const std::string wire = "<WriteFile pos=\"MA==\">" + body + "</WriteFile>";
    for (auto _ : state) {
        TKemCmdList list;
        for (char c : wire)
            list.Receive(std::string_view(&c, 1));
        benchmark::DoNotOptimize(list.Pop());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}

// The receive path and its baseline timed in turn within each iteration, so
// that both see the same moments of a busy machine; the ratio of the fastest
// of each is the figure that load changes least.
void PairedRatio(benchmark::State& state, const Stream& stream) {
    using Clock = std::chrono::steady_clock;
    std::vector<unsigned char> block(kBlockBuffer);
    double oursBest = 1e300;
    double baseBest = 1e300;
    double oursSum = 0;
    double baseSum = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(Receive(stream, block));
        const auto t1 = Clock::now();
        DecodeOnly(stream, block);
        const auto t2 = Clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        const double base = std::chrono::duration<double>(t2 - t1).count();
        oursBest = std::min(oursBest, ours);
        baseBest = std::min(baseBest, base);
        oursSum += ours;
        baseSum += base;
        state.SetIterationTime(ours + base);
    }
    if (baseBest > 0 && baseSum > 0) {
        state.counters["ratio_fastest"] = oursBest / baseBest;
        state.counters["ratio_total"] = oursSum / baseSum;
    }
}

void BM_SmallElements_Paired(benchmark::State& state) { PairedRatio(state, SmallElements()); }
void BM_FileBlocks_Paired(benchmark::State& state) { PairedRatio(state, FileBlocks()); }

BENCHMARK(BM_FileBlocks_Receive);
BENCHMARK(BM_FileBlocks_Base64Baseline);
BENCHMARK(BM_SmallElements_Receive);
BENCHMARK(BM_SmallElements_Base64Baseline);
BENCHMARK(BM_TrickledElement)->Arg(4096)->Arg(40960);
BENCHMARK(BM_SmallElements_Paired)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_FileBlocks_Paired)->UseManualTime()->MinTime(1.0);

// Prints, after the usual table, each figure as a multiple of its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                m_times[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::pair<const char*, const char*> pairs[] = {
            {"BM_FileBlocks_Receive", "BM_FileBlocks_Base64Baseline"},
            {"BM_SmallElements_Receive", "BM_SmallElements_Base64Baseline"},
            {"BM_TrickledElement/40960", "BM_TrickledElement/4096"},
        };
        std::printf("\nRatios (same run):\n");
        for (const auto& [figure, baseline] : pairs) {
            if (m_times.count(figure) == 0 || m_times.count(baseline) == 0 || m_times[baseline] <= 0)
                continue;
            std::printf("  %-28s / %-32s = %.2f\n", figure, baseline, m_times[figure] / m_times[baseline]);
        }
        std::printf("  (the trickle ratio is 10.0 when the cost per byte is constant)\n");
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
