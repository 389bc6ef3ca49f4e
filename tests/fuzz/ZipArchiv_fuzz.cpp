// Arbitrary bytes opened as a zip archive from a file, listed, extracted into
// a folder and partly deleted: no crash, no hang, and nothing written beside
// the target folder.
#include "base/RefPtr.h"
#include "base/ZipArchiv.h"
#include "platform/DirectoryTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Traps instead of aborting, so a failed check ends the run at once as a crash that the fuzzer
// records.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

const std::string& Root() {
    // Built once per process: a fresh folder from mkdtemp under TMPDIR, or under /tmp when TMPDIR
    // is unset or empty, which every run then works inside.
    static const std::string root = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zipfuzz.XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so afterwards the pattern string holds the created
        // folder's path.
        Check(mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    return root;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<plat::DirectoryEntry> entries;
    plat::ListDirectory(folder, entries);
    std::vector<std::string> names;
    for (const plat::DirectoryEntry& entry : entries) names.push_back(entry.name);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string work = Root() + "/work";
    // The last run's tree is removed first, so each input starts from an empty work folder and the
    // name checks at the end see only this run's files.
    plat::RemoveDirectoryTree(work);
    plat::MakeDirectory(work);
    const std::string archivePath = work + "/a.zip";
    FILE* file = std::fopen(archivePath.c_str(), "wb");
    Check(file != nullptr);
    if (size) Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    auto archive = MakeRef<CZipArchiv>();
    if (archive->Open(archivePath)) {
        int index = 0;
        size_t found = 0;
        while (!archive->FindNext("*", index).empty()) ++found;
        Check(found == archive->GetEntryCount());
        const int extracted = archive->Extract(work + "/out", "*", false);
        Check(extracted >= 0 && static_cast<size_t>(extracted) <= archive->GetEntryCount());
        archive->Delete("*a*");
        archive->Close();
    }
    archive.Reset();

    // An entry whose path escaped out into work or into the root would show up here as an extra
    // name.
    for (const std::string& name : Names(work)) Check(name == "a.zip" || name == "out");
    const std::vector<std::string> top = Names(Root());
    Check(top.size() == 1 && top[0] == "work");
    return 0;
}
