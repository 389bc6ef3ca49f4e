#pragma once
// The program's log file on a named pipe whose reader can stop reading, as a
// log on a network home that hangs or a card that stalls: with one page of
// buffer, the log's writer is held up by the first few lines once the
// reader stops. For as long as the object lives the program's log writer
// writes there, with every severity (Mask 255) or the shipped ones. One at a
// time per process.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

class StalledLogPipe {
public:
    explicit StalledLogPipe(bool debugLines = true);
    // Reads what is left, then closes the log.
    ~StalledLogPipe();
    StalledLogPipe(const StalledLogPipe&) = delete;
    StalledLogPipe& operator=(const StalledLogPipe&) = delete;

    bool IsOpen() const { return m_open; }
    // The reader stops at once / reads again, all it can.
    void Stop();
    void Resume();
    // Bytes written into the pipe that the reader has not taken: a full
    // page means the log's writer waits in its write.
    int Unread() const;
    static constexpr int kPipeBytes = 4096;
    // What the reader has taken so far.
    std::string Text() const;

private:
    void Read();

    std::filesystem::path m_dir;
    int m_fd = -1;
    bool m_open = false;
    std::atomic<bool> m_reading{true};
    std::atomic<bool> m_ending{false};
    mutable std::mutex m_mutex;  // guards m_text
    std::string m_text;
    std::thread m_reader;
};
