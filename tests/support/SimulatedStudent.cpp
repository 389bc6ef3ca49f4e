/*
 * Plays a student computer over a loopback TCP connection to the server. Connect opens the socket
 * and starts a reader thread. ReadLoop parses the incoming bytes into wire elements, records each
 * in m_received and, unless silent, answers it through Handle. Outgoing elements go through Send
 * and SendRaw, which keep writers apart with m_sendMutex. m_mutex guards the recorded elements,
 * the lock flags, the home folder, the picture and the closed and paused states, and m_changed
 * wakes the waits on them. Destruction and EndConnection join the reader before closing the
 * socket.
 */
#include "tests/support/SimulatedStudent.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The block size for ReadFile and GetScreen replies when no count attribute comes, and the count
// every WriteFile reply asks for next.
constexpr int kBlockSize = 32768;

std::string Flag(bool on) { return on ? "1" : "0"; }

// Only "1" counts as on; any other value, the empty one included, reads as off.
bool IsTrue(const std::string& value) { return value == "1"; }

}  // namespace

SimulatedStudent::SimulatedStudent(StudentIdentity identity) : m_identity(std::move(identity)) {}

SimulatedStudent::~SimulatedStudent() {
    StopReader();
    // The exchange leaves -1 behind, so a descriptor that EndConnection already closed is not
    // closed twice.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0) close(fd);
}

bool SimulatedStudent::Connect(uint16_t port, bool sendIdentify) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the socket is closed, m_fd stays as it was and no reader is started.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return false;
    }
    const int one = 1;
    // Turns Nagle's algorithm off, so small elements go out at once instead of waiting to be
    // merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    // m_fd is set before the thread starts, because ReadLoop polls m_fd.
    m_reader = std::thread([this] { ReadLoop(); });
    // Without Identify this returns true; otherwise it returns whether Identify was sent.
    return !sendIdentify || SendIdentify();
}

void SimulatedStudent::SetHomeDir(const std::filesystem::path& home) {
    std::lock_guard lock(m_mutex);
    m_home = home;
}

void SimulatedStudent::SetListExtraLines(std::vector<std::string> lines) {
    std::lock_guard lock(m_mutex);
    m_extraLines = std::move(lines);
}

void SimulatedStudent::SetFileError(std::string errmsg) {
    std::lock_guard lock(m_mutex);
    m_fileError = std::move(errmsg);
}

void SimulatedStudent::SetScreenPicture(std::string bytes) {
    std::lock_guard lock(m_mutex);
    m_picture = std::move(bytes);
}

void SimulatedStudent::SetScreenPictureMaker(PictureMaker maker) {
    std::lock_guard lock(m_mutex);
    m_pictureMaker = std::move(maker);
}

bool SimulatedStudent::SendLocked(std::string_view bytes) {
    // Callers hold m_sendMutex; the loop repeats because send may take only part of the bytes.
    const int fd = m_fd.load();
    if (fd < 0) return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer give an error return instead of a SIGPIPE that would
        // end the test process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // An interrupted send is retried, while zero or any other error gives up with false.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool SimulatedStudent::Send(std::string_view name, const WireAttrs& attrs, std::string_view body) {
    // The element text is built before locking, so the lock covers only the writing.
    const std::string text = WriteWireElement(name, attrs, body);
    std::lock_guard lock(m_sendMutex);
    return SendLocked(text);
}

bool SimulatedStudent::SendRaw(std::string_view bytes, size_t chunk) {
    std::lock_guard lock(m_sendMutex);
    // A chunk of 0 sends everything at once; otherwise 10 bytes with a chunk of 4 go out as 4, 4
    // and 2. All of it happens under one lock, so no other send gets in between.
    if (chunk == 0) return SendLocked(bytes);
    for (size_t i = 0; i < bytes.size(); i += chunk) {
        if (!SendLocked(bytes.substr(i, chunk))) return false;
    }
    return true;
}

bool SimulatedStudent::SendIdentify() { return SendIdentifyAs(m_identity); }

bool SimulatedStudent::SendIdentifyAs(const StudentIdentity& id) {
    return Send("Identify",
                {{"pc", id.pc}, {"user", id.user}, {"name", id.name}, {"vorname", id.vorname}, {"mac", id.mac}});
}

void SimulatedStudent::CloseGracefully() {
    std::lock_guard lock(m_sendMutex);
    const int fd = m_fd.load();
    // SHUT_WR sends the end of the stream but keeps the socket readable, so replies can still
    // arrive.
    if (fd >= 0) shutdown(fd, SHUT_WR);
}

void SimulatedStudent::StopReader() {
    m_stop = true;
    // ReadLoop checks m_stop every turn, after at most its 50 ms poll or 10 ms sleep, so the join
    // waits about that long.
    if (m_reader.joinable()) m_reader.join();
}

void SimulatedStudent::Close() { EndConnection(false); }

void SimulatedStudent::Reset() { EndConnection(true); }

void SimulatedStudent::EndConnection(bool reset) {
    // The reader is joined first, so it never polls or receives on the descriptor closed here.
    StopReader();
    std::lock_guard lock(m_sendMutex);
    const int fd = m_fd.exchange(-1);
    if (fd < 0) return;
    if (reset) {
        // Linger on with a zero time makes close drop the connection with a reset instead of an
        // orderly close.
        const linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    close(fd);
    // m_closed is set under m_mutex and announced, so WaitForClosed and SetReading wake.
    std::lock_guard state(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

void SimulatedStudent::SetReading(bool on) {
    m_reading = on;
    // Turning reading on returns at once; turning it off waits below until ReadLoop has seen it.
    if (on || !m_reader.joinable()) return;
    // A receive that was under way when reading went off may still take
    // bytes; the reader says when it has stopped.
    std::unique_lock lock(m_mutex);
    // The wait ends when the reader reports that it paused, the connection closed or stop was set,
    // and otherwise after kDefaultWait.
    m_changed.wait_for(lock, kDefaultWait, [this] { return m_paused || m_closed || m_stop.load(); });
}

void SimulatedStudent::ReadLoop() {
    WireReader reader;
    std::vector<char> buffer(65536);
    while (!m_stop.load()) {
        const bool reading = m_reading.load();
        {
            std::lock_guard lock(m_mutex);
            // m_paused mirrors !reading and is only written, and announced, when it changes.
            if (m_paused == reading) {
                m_paused = !reading;
                m_changed.notify_all();
            }
        }
        if (!reading) {
            std::this_thread::sleep_for(Ms(10));
            continue;
        }
        pollfd entry{m_fd.load(), POLLIN, 0};
        // The 50 ms poll makes sure m_stop and m_reading are checked again at least that often.
        const int ready = poll(&entry, 1, 50);
        if (ready < 0 && errno == EINTR) continue;
        // m_reading is checked again after the poll, so if reading went off meanwhile, the bytes
        // stay in the socket.
        if (ready <= 0 || !m_reading.load()) continue;
        const ssize_t n = recv(entry.fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed, and any other error ends the loop too; both fall through to
        // setting m_closed.
        if (n <= 0) break;
        reader.Feed(buffer.data(), static_cast<size_t>(n));
        // Next is called until it gives nothing, so every element this chunk completed is recorded
        // and handled.
        while (std::optional<WireElement> element = reader.Next()) {
            {
                std::lock_guard lock(m_mutex);
                // The element is recorded and the lock released before Handle, because Handle
                // locks m_mutex itself and sends.
                m_received.push_back(*element);
                m_changed.notify_all();
            }
            // Handle runs on the reader thread, so a reply delay also holds back reading of the
            // following elements.
            if (!m_silent.load()) Handle(*element);
        }
    }
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

void SimulatedStudent::Handle(const WireElement& e) {
    // The delay comes before every element handled, even those that get no reply.
    if (const int64_t delay = m_replyDelayMs.load(); delay > 0) std::this_thread::sleep_for(Ms(delay));
    const std::string& n = e.name;
    if (n == "Ping") {
        if (m_answerPing.load()) Send("Pong");
    } else if (n == "GetIdentify") {
        SendIdentify();
    } else if (n.rfind("Block", 0) == 0 && n != "BlockStatus") {
        {
            std::lock_guard lock(m_mutex);
            const bool on = IsTrue(e.Attr("block"));
            if (n == "BlockPc") m_locks.pc = on;
            else if (n == "BlockPrinter") m_locks.printer = on;
            else if (n == "BlockSound") m_locks.sound = on;
            else if (n == "BlockCD") m_locks.cd = on;
            else if (n == "BlockUSB") m_locks.usb = on;
            else if (n == "BlockInternet") m_locks.inet = on;
            else if (n == "BlockKlausur") m_locks.klausur = on;
        }
        ReplyBlockStatus();
    } else if (n == "SetBlock") {
        {
            std::lock_guard lock(m_mutex);
            // Maps each SetBlock attribute to its flag. Absent attributes leave their flag alone,
            // so SetBlock with only usb="1" changes usb alone.
            const std::pair<const char*, bool*> flags[] = {
                {"pc", &m_locks.pc},   {"sound", &m_locks.sound},     {"inet", &m_locks.inet},
                {"cd", &m_locks.cd},   {"usb", &m_locks.usb},         {"printer", &m_locks.printer},
                {"klausur", &m_locks.klausur}};
            for (const auto& [attr, flag] : flags) {
                if (e.Has(attr)) *flag = IsTrue(e.Attr(attr));
            }
        }
        ReplyBlockStatus();
    } else if (n == "GetBlock") {
        ReplyBlockStatus();
    } else if (n == "ClearDataPartition") {
        Send("ClearDataPartition");
    } else if (n == "Shutdown" || n == "Reboot") {
        // Only with m_closeOnPower is the connection half-closed, as a computer going down would
        // do; otherwise the command is only recorded.
        if (m_closeOnPower.load()) CloseGracefully();
    } else if (n == "ListFile") {
        ReplyListFile(e);
    } else if (n == "ReadFile") {
        ReplyReadFile(e);
    } else if (n == "WriteFile") {
        ReplyWriteFile(e);
    } else if (n == "GetScreen") {
        ReplyGetScreen(e);
    }
    // Identify answers, OpenShare, CloseShare and the screen-stream commands
    // are only recorded.
}

void SimulatedStudent::ReplyBlockStatus() {
    StudentLocks l;
    {
        std::lock_guard lock(m_mutex);
        // The flags are copied under the lock and sent after it is released.
        l = m_locks;
    }
    // protected is sent as "1" or empty, not "0".
    Send("BlockStatus", {{"protected", m_protected.load() ? "1" : ""},
                         {"printer", Flag(l.printer)},
                         {"usb", Flag(l.usb)},
                         {"cd", Flag(l.cd)},
                         {"inet", Flag(l.inet)},
                         {"sound", Flag(l.sound)},
                         {"pc", Flag(l.pc)},
                         {"klausur", Flag(l.klausur)}});
}

std::optional<std::filesystem::path> SimulatedStudent::MapPath(const std::string& wirePath) const {
    std::filesystem::path home;
    {
        std::lock_guard lock(m_mutex);
        home = m_home;
    }
    const std::string prefix = "{HOME}";
    // Only paths starting with {HOME} map, and only once a home folder is set.
    if (home.empty() || wirePath.rfind(prefix, 0) != 0) return std::nullopt;
    std::filesystem::path result = home;
    std::string part;
    // The loop runs one past the end and treats the end as a separator, so the last piece is added
    // too. For example, "{HOME}\a\.\b.txt" gives home/a/b.txt. Empty pieces and "." are skipped,
    // and any ".." refuses the whole path.
    for (size_t i = prefix.size(); i <= wirePath.size(); ++i) {
        const char c = i < wirePath.size() ? wirePath[i] : '\\';
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") result /= part;
        part.clear();
    }
    return result;
}

void SimulatedStudent::ReplyListFile(const WireElement& e) {
    std::string body;
    std::filesystem::path home;
    std::vector<std::string> extra;
    {
        std::lock_guard lock(m_mutex);
        home = m_home;
        extra = m_extraLines;
    }
    std::vector<std::string> lines;
    std::error_code error;
    if (!home.empty()) {
        // Only regular files directly in the home folder are listed. The error_code keeps failures
        // from throwing, so an unreadable folder gives no file lines.
        for (const auto& entry : std::filesystem::directory_iterator(home, error)) {
            if (entry.is_regular_file(error)) {
                lines.push_back("FILE|" + entry.path().filename().string() + "|" +
                                std::to_string(entry.file_size(error)));
            }
        }
    }
    // The extra lines are added after the file lines, exactly as they were set.
    lines.insert(lines.end(), extra.begin(), extra.end());
    // Lines are joined with CRLF, with none after the last.
    for (const std::string& line : lines) body += (body.empty() ? "" : "\r\n") + line;
    // The mask is echoed but not applied: every file is listed whatever the mask.
    Send("ListFile", {{"mask", e.Attr("mask")}}, body);
}

std::string SimulatedStudent::FileError(const std::string& usual) const {
    std::lock_guard lock(m_mutex);
    // A set m_fileError replaces the usual error text in every file reply.
    return m_fileError.empty() ? usual : m_fileError;
}

void SimulatedStudent::ReplyReadFile(const WireElement& e) {
    const std::string to = e.Attr("to");
    const std::optional<std::filesystem::path> path = MapPath(e.Attr("from"));
    std::ifstream in;
    if (path) in.open(*path, std::ios::binary);
    // A path that cannot be mapped, or a file that cannot be opened, is answered with a WriteFile
    // carrying errmsg for the "to" destination.
    if (!path || !in.is_open()) {
        Send("WriteFile", {{"to", to}, {"errmsg", FileError("Datei nicht gefunden")}});
        return;
    }
    const int64_t pos = e.AttrInt("pos", 0);
    // count defaults to kBlockSize and is clamped to 0..1048576, so a count of 5000000 reads at
    // most 1048576 bytes.
    const int64_t count = std::clamp<int64_t>(e.AttrInt("count", kBlockSize), 0, 1 << 20);
    std::string block(static_cast<size_t>(count), '\0');
    in.seekg(pos);
    in.read(block.data(), count);
    // gcount shrinks the block to the bytes actually read, so a read at or past the end gives an
    // empty block.
    block.resize(static_cast<size_t>(in.gcount()));
    in.close();
    Send("WriteFile", {{"to", to}, {"pos", std::to_string(pos)}}, block);
    // An empty block marks the end of the file, and only then, with del="1", is the file removed.
    // A failed removal is still recorded.
    if (block.empty() && e.Attr("del") == "1") {
        std::error_code error;
        std::filesystem::remove(*path, error);
        std::lock_guard lock(m_mutex);
        m_deleted.push_back(*path);
    }
}

void SimulatedStudent::ReplyWriteFile(const WireElement& e) {
    const std::string from = e.Attr("from");
    const std::optional<std::filesystem::path> path = MapPath(e.Attr("to"));
    if (!path) {
        // A refused target is answered with a ReadFile carrying errmsg for the "from" source.
        Send("ReadFile", {{"from", from}, {"errmsg", FileError("Zugriff verweigert")}});
        return;
    }
    const int64_t pos = e.AttrInt("pos", 0);
    std::error_code error;
    // Errors here are ignored; if the folder is still missing, the open below fails.
    std::filesystem::create_directories(path->parent_path(), error);
    {
        // pos 0 truncates. Any other pos opens the existing file for reading and writing, so its
        // earlier content stays and the write lands at pos.
        std::fstream out(*path, std::ios::binary | std::ios::in | std::ios::out |
                                    (pos == 0 ? std::ios::trunc : std::ios::openmode{}));
        // Opening for in/out fails on a missing file, so it is reopened for output alone, which
        // creates it.
        if (!out) out.open(*path, std::ios::binary | std::ios::out);
        out.seekp(pos);
        out.write(e.body.data(), static_cast<std::streamsize>(e.body.size()));
    }
    // Asks for the next block at the end of what was written: pos 0 with a 100-byte body asks from
    // 100.
    const int64_t next = pos + static_cast<int64_t>(e.body.size());
    Send("ReadFile", {{"from", from}, {"pos", std::to_string(next)}, {"count", std::to_string(kBlockSize)}});
}

void SimulatedStudent::ReplyGetScreen(const WireElement& e) {
    std::string picture;
    int32_t id = 0;
    // A missing or negative pos starts a new picture; any other value continues the current one.
    int64_t pos = e.AttrInt("pos", -1);
    PictureMaker maker;
    {
        std::lock_guard lock(m_mutex);
        maker = m_pictureMaker;
    }
    // Made outside the lock: encoding takes a while.
    std::string made;
    // The maker gets the w and h attributes, 0 when absent.
    if (pos < 0 && maker) made = maker(static_cast<int>(e.AttrInt("w", 0)), static_cast<int>(e.AttrInt("h", 0)));
    {
        std::lock_guard lock(m_mutex);
        if (pos < 0) {
            // A new picture raises the id and starts at 0. Without a maker, m_picture stays as
            // SetScreenPicture left it.
            ++m_pictureId;
            pos = 0;
            if (maker) m_picture = std::move(made);
        }
        picture = m_picture;
        id = m_pictureId;
    }
    const int64_t count = std::clamp<int64_t>(e.AttrInt("count", kBlockSize), 0, 1 << 20);
    // pos is capped at the picture size, so substr never throws and a pos past the end gives an
    // empty block.
    const size_t from = static_cast<size_t>(std::min<int64_t>(pos, static_cast<int64_t>(picture.size())));
    const std::string block = picture.substr(from, static_cast<size_t>(count));
    const int64_t announced = m_announcedSize.load();
    // A non-negative m_announcedSize replaces the real size in the size attribute.
    const int64_t size = announced >= 0 ? announced : static_cast<int64_t>(picture.size());
    Send("SetScreen", {{"id", std::to_string(id)}, {"pos", std::to_string(pos)}, {"size", std::to_string(size)}},
         block);
}

std::vector<WireElement> SimulatedStudent::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

size_t SimulatedStudent::Count(std::string_view name) const {
    std::lock_guard lock(m_mutex);
    size_t count = 0;
    for (const WireElement& element : m_received) count += element.name == name ? 1 : 0;
    return count;
}

std::optional<WireElement> SimulatedStudent::WaitFor(std::string_view name, size_t nth, Ms timeout) const {
    std::unique_lock lock(m_mutex);
    std::optional<WireElement> found;
    // The predicate rescans at each wake-up; nth counts from 1, so nth 0 never matches and waits
    // out the whole timeout.
    m_changed.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (const WireElement& element : m_received) {
            if (element.name == name && ++seen == nth) {
                found = element;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool SimulatedStudent::WaitForCount(std::string_view name, size_t count, Ms timeout) const {
    // True once at least count elements of that name have been received.
    return WaitFor(name, count, timeout).has_value();
}

bool SimulatedStudent::WaitForClosed(Ms timeout) const {
    std::unique_lock lock(m_mutex);
    // m_closed is set both by the reader when it ends and by Close or Reset, so this also turns
    // true after the student's own close.
    return m_changed.wait_for(lock, timeout, [&] { return m_closed; });
}

bool SimulatedStudent::IsClosedByPeer() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

StudentLocks SimulatedStudent::Locks() const {
    std::lock_guard lock(m_mutex);
    return m_locks;
}

std::vector<std::filesystem::path> SimulatedStudent::DeletedFiles() const {
    std::lock_guard lock(m_mutex);
    return m_deleted;
}
