#pragma once
// A student PC for loopback tests: connects to the console's port, identifies
// itself, answers what the student program answers (Pong, BlockStatus, file
// blocks, screen blocks, listings) and records every element it receives.
// Thread-safe; every wait is bounded. It can be told to misbehave: answer
// slowly or not at all, send raw bytes in any chunking, close early or reset.
//
// Wire values are passed as they travel (Windows-1252 bytes for texts).

#include "tests/support/StudentWire.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct StudentIdentity {
    std::string pc = "SCHUELER01";
    std::string user = "schueler";
    std::string name = "Meier";
    std::string vorname = "Anna";
    std::string mac = "00-11-22-33-44-55";
};

// The lock flags as the student reports them in BlockStatus.
struct StudentLocks {
    bool printer = false, usb = false, cd = false, inet = false, sound = false, pc = false, klausur = false;
};

class SimulatedStudent {
public:
    using Ms = std::chrono::milliseconds;
    // A wait's limit only keeps a fault from hanging the run: failing it
    // means the event never came, not that a loaded machine was slow.
    static constexpr Ms kDefaultWait{120000};

    explicit SimulatedStudent(StudentIdentity identity = {});
    ~SimulatedStudent();
    SimulatedStudent(const SimulatedStudent&) = delete;
    SimulatedStudent& operator=(const SimulatedStudent&) = delete;

    // Connects to 127.0.0.1:port and starts answering; sends Identify first
    // when asked to.
    bool Connect(uint16_t port, bool sendIdentify = true);

    // Behaviour, changeable at any time.
    void SetAnswerPing(bool on) { m_answerPing = on; }
    // No answers at all (elements are still recorded).
    void SetSilent(bool on) { m_silent = on; }
    // Stops taking bytes off the socket, so that the console's sends fill
    // the buffers and time out; reading again resumes where it stopped. Once
    // it has returned with off, nothing more is read until it is on again.
    void SetReading(bool on);
    void SetReplyDelay(Ms delay) { m_replyDelayMs = delay.count(); }
    void SetProtected(bool on) { m_protected = on; }
    // Reboot and Shutdown end the connection, as the PC goes down.
    void SetCloseOnPower(bool on) { m_closeOnPower = on; }
    // "{HOME}" of the file commands; nothing outside it is touched.
    void SetHomeDir(const std::filesystem::path& home);
    // Lines added to each ListFile answer, after the files of the home folder.
    void SetListExtraLines(std::vector<std::string> lines);
    // The errmsg of a file it cannot read or write (the student program's
    // own words, line breaks and all); empty: its usual messages.
    void SetFileError(std::string errmsg);
    // The picture that GetScreen serves.
    void SetScreenPicture(std::string bytes);
    // Makes each new picture at the size asked for (w x h of the request),
    // as the student program scales its screen; empty: the fixed picture.
    using PictureMaker = std::function<std::string(int w, int h)>;
    void SetScreenPictureMaker(PictureMaker maker);
    // Each SetScreen announces this picture size instead of the picture's
    // own (one the console refuses, say); negative: the picture's own.
    void SetAnnouncedScreenSize(int64_t size) { m_announcedSize = size; }

    // Sending: false when the connection is gone.
    bool Send(std::string_view name, const WireAttrs& attrs = {}, std::string_view body = {});
    // Raw bytes in pieces of chunk bytes (0: one piece), each its own send.
    bool SendRaw(std::string_view bytes, size_t chunk = 0);
    bool SendIdentify();
    bool SendIdentifyAs(const StudentIdentity& identity);

    // Our side stops sending; the reader goes on until the console closes.
    void CloseGracefully();
    // Ends the connection as a program that closes its socket does: a plain
    // close, so the console sees a FIN (when nothing it sent is unread).
    void Close();
    // Ends the connection with a reset (no FIN; unread data is thrown away).
    void Reset();

    // Everything received, in order.
    std::vector<WireElement> Received() const;
    size_t Count(std::string_view name) const;
    // Waits until the nth (from 1) element of this name has arrived.
    std::optional<WireElement> WaitFor(std::string_view name, size_t nth = 1, Ms timeout = kDefaultWait) const;
    bool WaitForCount(std::string_view name, size_t count, Ms timeout = kDefaultWait) const;
    // Waits until the console has closed the connection (or it failed).
    bool WaitForClosed(Ms timeout = kDefaultWait) const;
    bool IsClosedByPeer() const;
    StudentLocks Locks() const;
    std::vector<std::filesystem::path> DeletedFiles() const;
    const StudentIdentity& Identity() const { return m_identity; }

private:
    void ReadLoop();
    void Handle(const WireElement& element);
    bool SendLocked(std::string_view bytes);
    void ReplyBlockStatus();
    void ReplyListFile(const WireElement& element);
    void ReplyReadFile(const WireElement& element);
    void ReplyWriteFile(const WireElement& element);
    void ReplyGetScreen(const WireElement& element);
    std::optional<std::filesystem::path> MapPath(const std::string& wirePath) const;
    std::string FileError(const std::string& usual) const;
    void StopReader();
    // Close or Reset.
    void EndConnection(bool reset);

    const StudentIdentity m_identity;
    std::atomic<int> m_fd{-1};
    std::thread m_reader;
    std::atomic<bool> m_stop{false};

    std::atomic<bool> m_answerPing{true};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_reading{true};
    std::atomic<int64_t> m_replyDelayMs{0};
    std::atomic<bool> m_protected{false};
    std::atomic<bool> m_closeOnPower{false};
    std::atomic<int64_t> m_announcedSize{-1};

    std::mutex m_sendMutex;  // one element at a time on the wire

    // Guards everything below; m_changed tells waiters about new elements.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<WireElement> m_received;
    bool m_closed = false;
    bool m_paused = false;  // the reader has seen reading off and stopped
    StudentLocks m_locks;
    std::filesystem::path m_home;
    std::vector<std::string> m_extraLines;
    std::string m_fileError;
    std::string m_picture;
    PictureMaker m_pictureMaker;
    int32_t m_pictureId = 0;
    std::vector<std::filesystem::path> m_deleted;
};
