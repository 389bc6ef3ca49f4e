#pragma once
// Points the program's log writer at a temporary file that stands for
// standard error, for as long as the object lives, so that a test can read
// the records its code wrote. One at a time per process.

#include <cstddef>
#include <filesystem>
#include <string>

class LogCapture {
public:
    enum class Output {
        StdErr,  // standard error, every severity
        File,    // the log file as the program writes it (through to the
                 // disk, a line at a time), with the shipped severities
        FileDebug,  // the same with every severity (Mask 255)
    };

    explicit LogCapture(Output output = Output::StdErr);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything written since the capture began.
    std::string Text() const;
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_captured;
    int m_fd = -1;
};

// How often part stands in a log's text.
inline size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
