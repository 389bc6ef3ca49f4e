#include "classroom/FileList.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/NetText.h"
#include "base/StringFunctions.h"
#include "classroom/CollectRun.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "classroom/TransferReport.h"
#include "classroom/TransferSource.h"

#include <algorithm>
#include <chrono>

TFileItem::~TFileItem() = default;

TFileList::TFileList() { Clear(); }

TFileList::~TFileList() {
    try {
        Clear();
    } catch (...) {
        LogError("ERROR catch: TFileList::~TFileList");
    }
}

void TFileList::Clear() {
    CAutoCritSec guard(&m_lock);
    // Each item removes its own half-received file.
    m_items.clear();
    m_finished = false;
    m_cancel = false;
    m_total = 0;
    m_done = 0;
    m_current = 0;
    m_blockCounter = 0;
    m_collect.reset();
    m_awaitingListing = false;
    m_errorShown = false;
    m_waitingForTeacher = false;
    m_report.reset();
    m_student.clear();
    m_failures = 0;
    m_lastMoveMs = 0;
}

int64_t TFileList::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

void TFileList::Touch() { m_lastMoveMs = NowMs(); }

void TFileList::SetReport(std::shared_ptr<CTransferReport> report, std::string student) {
    CAutoCritSec guard(&m_lock);
    m_report = std::move(report);
    m_student = std::move(student);
}

void TFileList::Withhold(const std::string& file, const std::string& reason) {
    CAutoCritSec guard(&m_lock);
    ++m_failures;
    if (m_report)
        m_report->Refused(
            {CleanStoredText(file, kReportTextMax), CleanStoredText(reason, kReportTextMax), m_student, true});
}

std::string TFileList::ItemFileName(const TFileItem& item) const {
    // A collected file by the name the student listed it under; a sent one
    // by the name it has at the student.
    const std::string& path = item.m_kind == kTransferCollect ? item.m_source : item.m_target;
    return CleanStoredText(WireFileName(path), kReportTextMax);
}

void TFileList::FailItem(TFileItem& item, const std::string& reason) {
    if (item.m_error) return;
    item.m_error = true;
    item.m_failure = CleanStoredText(reason, kReportReasonMax);
    ++m_failures;
    if (m_report) m_report->Failed(m_student, ItemFileName(item), item.m_failure);
}

void TFileList::FailRest(const std::string& reason) {
    if (m_awaitingListing && m_items.empty()) {
        ++m_failures;
        if (m_report) m_report->Failed(m_student, std::string(), reason);
    }
    m_awaitingListing = false;
    if (m_current < 0) m_current = 0;
    for (size_t i = static_cast<size_t>(m_current); i < m_items.size(); ++i) {
        TFileItem& item = *m_items[i];
        FailItem(item, reason);
        item.m_partial.Discard();
        item.m_reader.reset();
    }
    m_current = static_cast<int32_t>(m_items.size());
    m_finished = true;
}

int TFileList::Failures() {
    CAutoCritSec guard(&m_lock);
    return m_failures;
}

TFileItem* TFileList::Item(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

int TFileList::Count() {
    CAutoCritSec guard(&m_lock);
    return static_cast<int>(m_items.size());
}

std::optional<TFileItemInfo> TFileList::ItemInfo(int index) {
    CAutoCritSec guard(&m_lock);
    const TFileItem* item = Item(index);
    if (item == nullptr) return std::nullopt;
    return TFileItemInfo{item->m_kind,  item->m_source, item->m_target, item->m_error,
                         item->m_failure, item->m_done,   item->m_size};
}

int64_t TFileList::Total() {
    CAutoCritSec guard(&m_lock);
    return m_total;
}

int64_t TFileList::DoneBytes() {
    CAutoCritSec guard(&m_lock);
    return m_done;
}

TFileItem* TFileList::FindLocked(const std::string& source, const std::string& target, int32_t kind) {
    for (const std::unique_ptr<TFileItem>& item : m_items) {
        if (item->m_kind == kind && StrEqualsUpper(item->m_source, source) && StrEqualsUpper(item->m_target, target))
            return item.get();
    }
    return nullptr;
}

const TFileItem* TFileList::Find(const std::string& source, const std::string& target, int32_t kind) {
    CAutoCritSec guard(&m_lock);
    return FindLocked(source, target, kind);
}

const TFileItem* TFileList::AddOrFind(const std::string& source, const std::string& target, int64_t size,
                                      int32_t kind, std::shared_ptr<CTransferSource> reader) {
    CAutoCritSec guard(&m_lock);
    if (TFileItem* found = FindLocked(source, target, kind)) return found;
    auto item = std::make_unique<TFileItem>();
    item->m_kind = kind;
    item->m_source = source;
    item->m_target = target;
    // A size that a student reported may be anything; a negative one would
    // make the progress meaningless.
    item->m_size = size > 0 ? size : 0;
    if (kind != kTransferCollect) {
        if (size == 0) item->m_size = GetFileSize64(source);
        // A return's file is the student's own: its source opens no link.
        const TFileLinks links = kind == kTransferReturn ? TFileLinks::Skip : TFileLinks::Follow;
        item->m_reader = reader ? std::move(reader)
                                : std::make_shared<CTransferSource>(source, false, CBlockCache::Limits{}, links);
    }
    m_total += item->m_size;
    m_items.push_back(std::move(item));
    Touch();
    return m_items.back().get();
}

void TFileList::ExpectListing(std::shared_ptr<CCollectRun> run) {
    CAutoCritSec guard(&m_lock);
    m_collect = std::move(run);
    m_awaitingListing = m_collect != nullptr;
    Touch();
}

bool TFileList::Cancel() {
    CAutoCritSec guard(&m_lock);
    if (m_cancel || m_finished) return false;
    ReportCancelled();
    m_cancel = true;
    // The half-received file goes now, not at the student's next answer,
    // which may never come.
    if (TFileItem* item = Item(m_current)) item->m_partial.Discard();
    // Nothing is read any more: a distribution's shared source closes (and
    // frees the blocks it kept) with the last list that lets go of it, not
    // with the next transfer.
    for (const std::unique_ptr<TFileItem>& item : m_items) item->m_reader.reset();
    return true;
}

void TFileList::ReportCancelled() {
    if (!m_report) return;
    if (m_awaitingListing && m_items.empty()) {
        m_report->Cancelled(m_student, std::string(), kCancelNotCollected);
        return;
    }
    for (size_t i = static_cast<size_t>(std::max(m_current, 0)); i < m_items.size(); ++i) {
        const TFileItem& item = *m_items[i];
        if (item.m_error) continue;
        // The student PC keeps what it was sent so far under the file's own
        // name; the teacher learns who has a file that is not whole.
        const char* reason = kCancelNotCollected;
        if (item.m_kind != kTransferCollect) {
            if (static_cast<int32_t>(i) != m_current)
                reason = kCancelNotSent;
            else
                reason = item.m_sent >= item.m_size ? kCancelUnconfirmed : kCancelIncomplete;
        }
        m_report->Cancelled(m_student, ItemFileName(item), reason);
    }
}

void TFileList::PeerGone() {
    CAutoCritSec guard(&m_lock);
    if (!RunningLocked()) return;
    LogError("Dateitransfer von %s: %s", CleanNetText(m_student).c_str(), kFailConnectionLost);
    FailRest(kFailConnectionLost);
}

bool TFileList::ExpireIfStalled(int64_t nowMs, int64_t stallMs, int64_t& due) {
    CAutoCritSec guard(&m_lock);
    due = 0;
    // The teacher's box about this student's error is no silence of his.
    if (!RunningLocked() || m_waitingForTeacher) return false;
    due = m_lastMoveMs + std::max<int64_t>(stallMs, 0);
    if (due > nowMs) return false;
    due = 0;
    LogError("Dateitransfer von %s: %s seit %lld ms", CleanNetText(m_student).c_str(), kFailNoAnswer,
             static_cast<long long>(nowMs - m_lastMoveMs));
    FailRest(kFailNoAnswer);
    return true;
}

void TFileList::TeacherAnswered() {
    CAutoCritSec guard(&m_lock);
    m_waitingForTeacher = false;
    Touch();
}

int TFileList::ProgressLocked() const {
    // A list that ran to its end is complete, also one that had nothing to
    // do (a student without files); a cancelled one shows how far it got.
    // One with failed files shows what really arrived.
    if (m_finished && !m_cancel && m_failures == 0) return 100;
    if (m_total <= 0) return 0;
    const int64_t done = std::clamp<int64_t>(m_done, 0, m_total);
    return static_cast<int>(done * 100 / m_total);
}

int TFileList::Progress() {
    CAutoCritSec guard(&m_lock);
    return ProgressLocked();
}

TTransferStatus TFileList::Status() {
    CAutoCritSec guard(&m_lock);
    return TTransferStatus{ProgressLocked(), m_cancel, m_cancel || m_finished, static_cast<int>(m_items.size()),
                           m_failures};
}

bool TFileList::IsEnded() {
    CAutoCritSec guard(&m_lock);
    return m_cancel || m_finished;
}

bool TFileList::IsCancelled() {
    CAutoCritSec guard(&m_lock);
    return m_cancel;
}

bool TFileList::IsRunning() {
    CAutoCritSec guard(&m_lock);
    return RunningLocked();
}

bool TFileList::RunningLocked() const {
    // An empty list that waits for nothing (a student who logged on after the
    // start) is not running: it would keep the transfer open for ever.
    return !m_cancel && !m_finished && (!m_items.empty() || m_awaitingListing);
}

TFileItem* TFileList::CurrentOrFinish() {
    if (m_cancel) m_current = static_cast<int32_t>(m_items.size());
    if (m_current < 0) m_current = 0;
    TFileItem* item = Item(m_current);
    if (item == nullptr) m_finished = true;
    return item;
}

TFileItem* TFileList::EndCurrent(int64_t count) {
    if (TFileItem* item = Item(m_current)) {
        m_done = m_done - item->m_done + count;
        // The file is not read again: a return's may now be deleted, and a
        // distribution's closes with its last reader.
        item->m_reader.reset();
    }
    ++m_current;
    TFileItem* next = Item(m_current);
    if (next == nullptr) m_finished = true;
    return next;
}

void TFileList::SetItemDone(TFileItem& item, int64_t done) {
    m_done = m_done - item.m_done + done;
    item.m_done = done;
}

void TFileList::MeasureItem(TFileItem& item) {
    if (item.m_size != 0 || !item.m_reader) return;
    std::string why;
    const int64_t size = item.m_reader->OpenSize(why);
    if (size <= 0) return;
    item.m_size = size;
    m_total += size;
}

std::shared_ptr<const std::string> TFileList::Start(std::string* logSource) {
    CAutoCritSec guard(&m_lock);
    for (TFileItem* item = CurrentOrFinish(); item != nullptr; item = EndCurrent(item->m_done)) {
        // A collection starts with the student's listing, not with a block.
        if (item->m_kind == kTransferCollect || !item->m_reader) return nullptr;
        MeasureItem(*item);
        std::string why;
        const int length = static_cast<int>(std::min<int64_t>(kFirstBlockSize, item->m_size));
        int read = 0;
        std::shared_ptr<const std::string> block =
            item->m_reader->Block(item, item->m_target, item->m_size, 0, length, read, why);
        if (block) {
            item->m_sent = std::max<int64_t>(item->m_sent, read);
            if (logSource) *logSource = item->m_source;
            Touch();
            return block;
        }
        // Nothing goes out for a file that cannot be read: the student would
        // get an empty file where the teacher's was meant.
        LogError("Starte DateiTransfer: %s (%s)", ("Kann die Datei <" + item->m_source + "> nicht lesen!").c_str(),
                 why.c_str());
        FailItem(*item, why.empty() ? std::string(kFailNotReadable) : why);
    }
    return nullptr;
}
