/*
 * Makes a unique folder with mkdtemp, which fills in the pattern's XXXXXX in place, and removes
 * the whole tree in the destructor. The helpers take paths relative to that folder and report no
 * errors.
 */
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace orvtest {
namespace fs = std::filesystem;

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // $TMPDIR is used only when it is an absolute path.
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/orv-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("TempDir: mkdtemp");
        std::abort();
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // Tests make folders read-only; give them back to the owner first. The
    // iterator does not enter linked folders, and the permissions of links
    // are not touched.
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->symlink_status(error).type() == fs::file_type::directory) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    // Errors go into error_code instead of throwing, since this runs in a destructor. The loop
    // above also stops at its first error.
    fs::remove_all(path_, error);
}

std::string TempDir::Path(const std::string& relative) const { return path_ + "/" + relative; }

void TempDir::WriteFile(const std::string& relative, const std::string& content) const {
    const fs::path file = Path(relative);
    std::error_code error;
    // Creation errors are ignored here; a failure then shows up as a missing file.
    fs::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempDir::ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void TempDir::MakeFolder(const std::string& relative) const {
    std::error_code error;
    fs::create_directories(Path(relative), error);
}

}  // namespace orvtest
