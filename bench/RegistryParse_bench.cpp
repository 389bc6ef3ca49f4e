// Parses registry hives of 10,000 to 160,000 keys, beside a plain pass over
// the same bytes (the UTF-8 check that the parser starts with) in the same
// run: the parse stays a fixed multiple of that pass when it is linear in the
// number of keys, where a search per key made it grow with their square.

#include "platform/RegistryFile.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string HiveText(int keys) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Registry>\n";
    // About 80 bytes a key, so that 160,000 keys stay below the file limit.
    for (int i = 0; i < keys; ++i) {
        text += "  <Key path=\"SOFTWARE\\ORV\\R" + std::to_string(i) + "\"><Value name=\"Size\" type=\"REG_DWORD\" data=\"" +
                std::to_string(i % 40) + "\"/></Key>\n";
    }
    text += "</Registry>\n";
    return text;
}

void BM_ParseHive(benchmark::State& state) {
    const std::string text = HiveText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        plat::RegistryDocument document;
        if (!plat::ParseRegistryDocument(text, document)) state.SkipWithError("the hive does not parse");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["keys"] = static_cast<double>(state.range(0));
}

void BM_BaselineUtf8Pass(benchmark::State& state) {
    const std::string text = HiveText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(plat::IsValidUtf8(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["keys"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_BaselineUtf8Pass)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHive)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
