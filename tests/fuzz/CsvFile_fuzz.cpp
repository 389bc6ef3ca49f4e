// The CSV reader on arbitrary bytes, plain and with encrypted lines: no
// crash, and a table never larger than its input could make it.
#include "base/CsvFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void Exercise(std::string_view bytes, bool encrypted) {
    CCsvFile csv(';');
    csv.encrypted = encrypted;
    const bool loaded = csv.LoadFromBytes(bytes);
    if (!loaded) {
        Check(csv.header.Empty() && csv.rows.empty());
        return;
    }
    Check(!csv.header.Empty());
    // Every row and every token but the first of a line costs at least one
    // byte of input; decoding at most triples a byte (1252 to UTF-8).
    Check(csv.rows.size() <= bytes.size());
    size_t cells = csv.header.Count();
    for (const CTokenLine& row : csv.rows) {
        Check(!row.Empty());
        cells += row.Count();
        for (const std::string& token : row.Tokens()) Check(token.size() <= 3 * bytes.size());
    }
    Check(cells <= bytes.size() + 1);
    for (unsigned r = 0; r <= csv.rows.size(); ++r) {
        for (unsigned c = 0; c <= csv.header.Count(); ++c) (void)csv.Get(r, c);
    }
    (void)csv.header.Find("computer", false);
    (void)csv.header.Find("RÄUME", false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Exercise(bytes, false);
    Exercise(bytes, true);
    return 0;
}
