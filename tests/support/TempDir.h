#pragma once
// A private temporary folder for one test, removed with everything in it when
// the object goes. Removal never follows a link out of the folder.

#include <string>

namespace orvtest {

class TempDir {
public:
    // Made under $TMPDIR (or /tmp) at construction; aborts the test binary
    // when no folder can be made, because no test could run without it.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder without a trailing "/".
    const std::string& path() const { return path_; }
    // path() + "/" + relative.
    std::string Path(const std::string& relative) const;

    // Test helpers on paths below the folder; the folders on the way are made.
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;

private:
    std::string path_;
};

}  // namespace orvtest
