// What a CSV import costs in memory. The file is outside data, at most
// kCsvMaxFileBytes; a file of many short tokens or many short lines must not
// cost more than a few times its size. This test counts the heap bytes in
// use through its own operator new, so it is a program of its own.
#include "base/CsvFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<size_t> g_inUse{0};
std::atomic<size_t> g_peak{0};

// Each block carries its size in front of it.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const size_t now = g_inUse += size;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) noexcept {
    if (!pointer) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    g_inUse -= *static_cast<size_t*>(block);
    std::free(block);
}

// The most heap in use while load ran, beyond what was in use before.
template <typename Load>
size_t PeakDuring(Load load) {
    const size_t before = g_inUse.load();
    g_peak = before;
    load();
    return g_peak.load() - before;
}

TEST(CsvFileMemory, AFileOfShortTokensOrLinesCostsAFewTimesItsSize) {
    constexpr size_t kSize = 4 * 1024 * 1024;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string lines = "COMPUTER;ROOM\n";
    while (lines.size() < kSize) lines += "a;b\n";
    std::string separators = "COMPUTER\n";
    separators.append(kSize, ';');
    separators += "x\n";
    std::string single = "COMPUTER\n";
    while (single.size() < kSize) single += "a\n";
    std::string wideHeader;
    while (wideHeader.size() < kSize) wideHeader += "h;";
    wideHeader += "\nx\n";
    const Case cases[] = {
        {"lines of two short tokens", lines},
        {"one line of empty tokens", separators},
        {"lines of one character", single},
        {"a header of many columns", wideHeader},
    };
    orvtest::TempDir dir;
    for (const Case& c : cases) {
        dir.WriteFile("import.csv", c.bytes);
        CCsvFile csv(';');
        bool loaded = false;
        const size_t peak = PeakDuring([&] { loaded = csv.Load(dir.Path("import.csv")); });
        EXPECT_TRUE(loaded) << c.what;
        EXPECT_LE(peak, 8 * c.bytes.size()) << c.what << ": " << peak / (1024 * 1024) << " MiB for "
                                            << c.bytes.size() / (1024 * 1024) << " MiB";
    }
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
