// The chain's steps of a transfer list: each answer of the student moves
// the transfer on by one block. Everything a student sends is checked before
// use: positions must continue the file where it stands, blocks must fit the
// block size, names become one cleaned file name inside the collect folder.

#include "classroom/FileList.h"

#include "base/Logger.h"
#include "base/NetText.h"
#include "base/StringFunctions.h"
#include "classroom/CollectRun.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/ListFileParser.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "classroom/TransferReport.h"
#include "classroom/TransferSource.h"
#include "platform/PartialFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A path in a log line.
constexpr size_t kLogPathMax = 260;
// A student's error in a log line: his whole text (the bytes kept, the
// separators of its lines, his name and the file's), never cut.
constexpr size_t kLogStudentErrorMax = 4 * kStudentErrorMaxBytes;

std::string LogPath(const std::string& path) { return CleanNetText(path, kLogPathMax); }

// before + middle + after, built by appending.
std::string Around(const char* before, const std::string& middle, const std::string& after) {
    std::string text(before);
    text += middle;
    text += after;
    return text;
}

std::string CannotWrite(const std::string& target) { return Around("Kann die Datei <", target, "> nicht schreiben!"); }

bool IsSkippedName(const std::string& name) {
    return StrToUpper(name) == kClientIniUpper || name == "." || name == "..";
}

std::shared_ptr<const std::string> Text(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

// The student's error about the current item: logged, shown to the teacher
// once per transfer (later errors are in the log, the row and the end's
// box), with the file it concerns; the item fails with it. The student
// program's message may have lines of its own: they stay lines in the box,
// which shows the first of them, and in its details, which hold the whole
// text kept; the log and the report keep it whole on one line. A text cut
// to its bytes ends in the mark of the cut in each of them, as the box's
// does: what the teacher reads never passes for all the student said.
std::string TFileList::StudentError(const TFileItem& item, const TTransferPeer& peer, const std::string& errmsg,
                                    const char* handler, TTransferReply& reply) {
    const std::string kept = CleanStoredLines(errmsg, kStudentErrorMaxBytes, std::string::npos);
    const std::string head = "Fehler von " + peer.vorname + " " + peer.display + "\r\n";
    const std::string file = kStudentErrorFileLine + ItemFileName(item);
    const std::string whole = head + kept + file;
    LogError("%s: %s", handler, CleanNetText(JoinLines(whole), kLogStudentErrorMax).c_str());
    if (!std::exchange(m_errorShown, true)) {
        reply.errorBox = head + CleanStoredLines(errmsg, kStudentErrorMaxBytes, kStudentErrorBoxLines) + file;
        if (reply.errorBox != whole) reply.errorDetails = whole;
        // The student waits for the box to close, which is no silence of his.
        m_waitingForTeacher = true;
    }
    // One line of the report: the lines separated, not run together.
    return kFailStudentMessage + JoinLines(kept);
}

// ----- distribution and return ----------------------------------------------

TTransferReply TFileList::AnswerRead(const TReadRequest& request, const TTransferPeer& peer) {
    CAutoCritSec guard(&m_lock);
    TTransferReply reply;
    // A collect waits for the listing; a stray request must not end it.
    if (m_awaitingListing) return reply;
    Touch();
    TFileItem* item = CurrentOrFinish();
    if (item == nullptr) {
        LogInfo("SrvFileReadHandler: FINISH");
        reply.notice = true;
        return reply;
    }
    std::string from = request.from;
    int64_t pos = request.pos;
    if (!request.errmsg.empty()) {
        FailItem(*item, StudentError(*item, peer, request.errmsg, "SrvFileReadHandler", reply));
        item = EndCurrent(item->m_done);
        reply.notice = true;
        if (item == nullptr) {
            LogInfo("SrvFileReadHandler: FINISH");
            return reply;
        }
        // The next item starts from its beginning.
        from.clear();
        pos = 0;
    }
    ReadBlocks(item, from, pos, request.count, peer, reply);
    return reply;
}

void TFileList::ReadBlocks(TFileItem* item, std::string from, int64_t pos, int64_t count,
                           const TTransferPeer& peer, TTransferReply& reply) {
    for (; item != nullptr; from.clear(), pos = 0, count = kTransferBlockSize) {
        if (item->m_kind == kTransferCollect || !item->m_reader) {
            LogError("SrvFileReadHandler: Anfrage von %s für <%s> ohne Austeilen abgelehnt",
                     CleanNetText(peer.display).c_str(), LogPath(from).c_str());
            return;
        }
        MeasureItem(*item);
        std::string why;
        int64_t position = StrEqualsUpper(from, item->m_source) ? pos : 0;
        if (position < 0) position = 0;
        bool failed = false;
        std::string reason = kFailBadPosition;
        // Only what was handed out may be asked for again: a position past it
        // (or past the file) would skip data, and for a return it would
        // delete the teacher's copy of a file the student never received.
        if (position > item->m_sent || position > item->m_size) {
            LogError("SrvFileReadHandler: Position %lld von <%s> ungültig (gesendet %lld, Größe %lld)",
                     static_cast<long long>(position), LogPath(item->m_source).c_str(),
                     static_cast<long long>(item->m_sent), static_cast<long long>(item->m_size));
            failed = true;
        } else {
            SetItemDone(*item, position);
            if (position == 0)
                LogDebug("Austeilen/Zurückgeben( %s %s) Create(%s -> %s)", peer.vorname.c_str(), peer.display.c_str(),
                         item->m_source.c_str(), item->m_target.c_str());
        }
        if (count < 1 || count > kTransferBlockSize) count = kTransferBlockSize;
        if (!failed && item->m_done < item->m_size) {
            const int length = static_cast<int>(std::min<int64_t>(count, item->m_size - item->m_done));
            int read = 0;
            reply.send = item->m_reader->Block(item, item->m_target, item->m_size, item->m_done, length, read, why);
            reply.notice = true;
            if (reply.send) {
                item->m_sent = std::max(item->m_sent, item->m_done + read);
                return;
            }
            // Missing, unreadable, or changed since the transfer began:
            // asking again would bring the same nothing for ever.
            LogError("SrvFileReadHandler: %s (%s)", ("Kann die Datei <" + item->m_source + "> nicht lesen!").c_str(),
                     why.c_str());
            failed = true;
            reason = why.empty() ? std::string(kFailNotReadable) : why;
        }
        if (failed) FailItem(*item, reason);
        EndReadItem(*item, peer);
        reply.notice = true;
        // A failed item counts with what the student confirmed, not as whole.
        item = EndCurrent(item->m_done);
    }
}

void TFileList::EndReadItem(TFileItem& item, const TTransferPeer& peer) {
    if (!item.CanDeleteSource()) return;
    // Only the file that was handed out goes, checked in the same step as
    // the deletion: one saved anew under its name at any moment is the
    // teacher's new work.
    if (!item.m_reader) {
        LogWarning("Austeilen/Zurückgeben( %s %s) <%s> nicht gelesen, nicht gelöscht", peer.vorname.c_str(),
                   peer.display.c_str(), item.m_source.c_str());
        return;
    }
    item.m_reader->Close();
    const plat::SameFileRemovalResult removal = item.m_reader->RemoveFromPath();
    if (!removal.keptAs.empty())
        LogError("SrvFileReadHandler: die Datei unter <%s> bekam ihren Namen nicht zurück, sie liegt jetzt als <%s> "
                 "daneben",
                 item.m_source.c_str(), removal.keptAs.c_str());
    switch (removal.outcome) {
    case plat::SameFileRemoval::Removed:
        LogDebug("Austeilen/Zurückgeben( %s %s) Delete(%s)", peer.vorname.c_str(), peer.display.c_str(),
                 item.m_source.c_str());
        break;
    case plat::SameFileRemoval::Missing: break;
    case plat::SameFileRemoval::Replaced:
        LogWarning("Austeilen/Zurückgeben( %s %s) <%s> geändert, nicht gelöscht", peer.vorname.c_str(),
                   peer.display.c_str(), item.m_source.c_str());
        break;
    case plat::SameFileRemoval::NotRemoved:
        LogError("SrvFileReadHandler: %s nicht gelöscht (%s)", item.m_source.c_str(), std::strerror(removal.error));
        break;
    }
}

// ----- collection ---------------------------------------------------------

std::shared_ptr<const std::string> TFileList::CollectRead(const TFileItem& item, int64_t pos) const {
    return Text(BuildReadFileCmd(item.m_source, item.m_target, false, pos, kTransferBlockSize, true));
}

bool TFileList::CommitCollected(TFileItem& item, const TTransferPeer& peer, std::string& why) {
    const std::string name = m_collect ? m_collect->Deliver(item.m_partial, item.m_target, why) : std::string();
    if (name.empty()) {
        LogError("SrvFileWriteHandler: %s (%s)", CannotWrite(item.m_target).c_str(), why.c_str());
        return false;
    }
    if (name != item.m_target)
        LogWarning("Einsammeln( %s %s) <%s> schon geliefert, gespeichert als <%s>", peer.vorname.c_str(),
                   peer.display.c_str(), item.m_target.c_str(), name.c_str());
    // The teacher learns of every file that is not stored by the name the
    // student listed, with his tag: a character the student PC could not
    // send, one that no file name may hold, a name too long, or one taken.
    const std::string listed = WireFileName(item.m_source);
    const std::string stored = LocalFileName(name);
    if (m_report && stored != MakeCollectTargetName(listed, peer.owner))
        m_report->Renamed(m_student, CleanStoredText(listed, kReportTextMax), stored);
    return true;
}

// The item is over: a complete one takes its name, a failed one leaves
// nothing behind; then the next item is asked for.
void TFileList::EndCollectItem(TFileItem& item, const TTransferPeer& peer, TTransferReply& reply) {
    std::string why;
    if (!item.m_error && !CommitCollected(item, peer, why))
        FailItem(item, why.empty() ? std::string(kFailNotWritable) : kFailNotWritable + (" (" + why + ")"));
    item.m_partial.Discard();
    if (const TFileItem* next = EndCurrent(item.m_done)) reply.send = CollectRead(*next, 0);
    reply.notice = true;
}

void TFileList::FailCollect(TFileItem& item, const std::string& logText, const std::string& reason,
                            TTransferReply& reply, const TTransferPeer& peer) {
    LogError("SrvFileWriteHandler: %s", logText.c_str());
    FailItem(item, reason);
    EndCollectItem(item, peer, reply);
}

TTransferReply TFileList::AnswerWrite(const TWriteRequest& request, const TTransferPeer& peer) {
    CAutoCritSec guard(&m_lock);
    TTransferReply reply;
    // Blocks are taken only into a collect that was asked of this student
    // and whose listing came: anything else would put a student's bytes on
    // the teacher's disk unasked.
    if (!m_collect || m_awaitingListing) {
        LogWarning("SrvFileWriteHandler: Block von %s für <%s> ohne Einsammeln abgelehnt",
                   CleanNetText(peer.display).c_str(), LogPath(request.to).c_str());
        return reply;
    }
    Touch();
    TFileItem* item = CurrentOrFinish();
    if (item == nullptr) {
        reply.notice = true;
        return reply;
    }
    bool restart = false;
    if (!request.errmsg.empty()) {
        FailItem(*item, StudentError(*item, peer, request.errmsg, "SrvFileWriteHandler", reply));
        item->m_partial.Discard();
        item = EndCurrent(item->m_done);
        reply.notice = true;
        if (item == nullptr) return reply;
        restart = true;
    }
    if (restart || !StrEqualsUpper(request.to, item->m_target) || request.pos < 0) {
        SetItemDone(*item, 0);
        reply.send = CollectRead(*item, 0);
        reply.notice = true;
        return reply;
    }
    // Blocks must continue the file where it stands: a block elsewhere would
    // leave a gap of zeros or let a student grow a file without bound.
    if (request.pos != item->m_done) {
        LogError("SrvFileWriteHandler: Block an Position %lld für <%s> abgelehnt, erwartet %lld",
                 static_cast<long long>(request.pos), LogPath(item->m_target).c_str(),
                 static_cast<long long>(item->m_done));
        FailItem(*item, kFailBadPosition);
        EndCollectItem(*item, peer, reply);
        return reply;
    }
    if (request.pos == 0) {
        LogDebug("Einsammeln( %s %s) Create(%s -> %s)", peer.vorname.c_str(), peer.display.c_str(),
                 LogPath(item->m_source).c_str(), item->m_target.c_str());
        const size_t slash = item->m_target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : item->m_target.substr(0, slash);
        const bool ready = item->m_partial.IsActive() ? item->m_partial.Restart() : item->m_partial.Create(folder);
        if (!ready) {
            FailCollect(*item, CannotWrite(item->m_target), kFailNotWritable, reply, peer);
            return reply;
        }
    }
    if (!request.decoded) {
        // A damaged block is no end of file: the file would be cut short
        // and reported complete.
        FailCollect(*item, Around("ungültiger Block für <", LogPath(item->m_target), ">"), kFailBadBlock, reply,
                    peer);
        return reply;
    }
    if (request.bytes.empty()) {
        EndCollectItem(*item, peer, reply);
        return reply;
    }
    const int64_t count = static_cast<int64_t>(request.bytes.size());
    if (item->m_done + count > kMaxCollectFileSize) {
        std::string reason = Around("<", LogPath(item->m_target), "> größer als ");
        reason += std::to_string(kMaxCollectFileSize);
        reason += " Bytes";
        FailCollect(*item, reason, kFailTooLarge, reply, peer);
        return reply;
    }
    std::string why;
    if (!m_collect->HasRoom(item->m_partial, count, why)) {
        const std::string because = " (" + why + ")";
        FailCollect(*item, CannotWrite(item->m_target) + because, kFailNotWritable + because, reply, peer);
        return reply;
    }
    if (!item->m_partial.WriteAt(request.bytes.data(), request.bytes.size(), request.pos)) {
        FailCollect(*item, CannotWrite(item->m_target), kFailNotWritable, reply, peer);
        return reply;
    }
    SetItemDone(*item, item->m_done + count);
    if (item->m_done > item->m_size) {
        m_total += item->m_done - item->m_size;
        item->m_size = item->m_done;
    }
    reply.send = CollectRead(*item, item->m_done);
    if (++m_blockCounter >= kCollectNoticeBlocks) {
        m_blockCounter = 0;
        reply.notice = true;
    }
    return reply;
}

bool TFileList::TakeListing(const TListing& listing, const TTransferPeer& peer, TTransferReply& reply) {
    CAutoCritSec guard(&m_lock);
    // A listing nobody asked for would start writing into the teacher's
    // collect folder (and end whatever this student's list was doing).
    if (!m_awaitingListing || !m_collect) return false;
    std::shared_ptr<CCollectRun> run = m_collect;
    std::shared_ptr<CTransferReport> report = m_report;
    std::string student = m_student;
    const bool cancelled = m_cancel;
    Clear();
    m_collect = std::move(run);
    m_report = std::move(report);
    m_student = std::move(student);
    Touch();
    reply.notice = true;
    if (cancelled) {
        m_cancel = true;
        m_finished = true;
        return true;
    }
    if (listing.collectFolder.empty()) {
        // Without a class there is no place that the files may go to.
        LogError("SrvListFileHandler: kein Ordner zum Einsammeln");
        m_finished = true;
        return true;
    }
    const size_t limit = plat::FileNameLimit(listing.collectFolder);
    for (const std::string& line : SplitLines(listing.body)) {
        ListLine entry;
        if (!ParseListLine(line, entry)) continue;
        if (IsSkippedName(entry.name) || entry.type != kListTypeFile) continue;
        const std::string fileName = StudentFileName(entry.name);
        if (fileName.empty() || IsSkippedName(fileName)) {
            LogWarning("SrvListFileHandler: Name <%s> übergangen", CleanNetText(entry.name).c_str());
            continue;
        }
        const std::string source = listing.remoteFolder + entry.name;
        const std::string target = listing.collectFolder + MakeCollectTargetName(fileName, peer.owner, limit);
        // No file is taken past the collect limit, so none is counted larger:
        // a student's sizes near the 64-bit limit would overflow the total.
        AddOrFind(source, target, std::min(entry.size, kMaxCollectFileSize), kTransferCollect);
        LogDebug("Einsammeln( %s %s) Add (%s -> %s)", peer.vorname.c_str(), peer.display.c_str(),
                 LogPath(source).c_str(), target.c_str());
    }
    if (const TFileItem* first = Item(0)) {
        LogDebug("Einsammeln( %s %s) Start (%s -> %s)", peer.vorname.c_str(), peer.display.c_str(),
                 LogPath(first->m_source).c_str(), first->m_target.c_str());
        reply.send = CollectRead(*first, 0);
    } else {
        LogDebug("Einsammeln( %s %s) keine Dateien (remote) vorhanden", peer.vorname.c_str(), peer.display.c_str());
        m_finished = true;
    }
    return true;
}
