/*
 * Builds each state on a fresh file in the object's own TempDir. Files are numbered by m_files, so
 * no two calls share one. The TFileList is driven only through the calls a real transfer makes;
 * Cancelled and ConnectionLost reuse Distribution and then end it one way or the other.
 */
#include "tests/support/TransferStates.h"

#include "classroom/FileList.h"
#include "classroom/TransferConstants.h"

#include <algorithm>
#include <string>

namespace orvtest {

void TransferStates::Distribution(TFileList& list, int64_t total, int64_t done) {
    const std::string name = "file" + std::to_string(++m_files) + ".bin";
    m_dir.WriteFile(name, std::string(static_cast<size_t>(total), 'x'));
    const std::string source = m_dir.Path(name);
    list.Clear();
    list.AddOrFind(source, std::string(kRemoteExchangeDir) + name, 0, kTransferDistribute);
    list.Start();
    const TTransferPeer peer;
    // The student confirms block after block; a position may only follow
    // what was handed out.
    int64_t sent = std::min<int64_t>(kFirstBlockSize, total);
    while (sent < done) {
        list.AnswerRead(TReadRequest{source, sent, kTransferBlockSize, ""}, peer);
        sent = std::min<int64_t>(sent + kTransferBlockSize, total);
    }
    if (done > 0) list.AnswerRead(TReadRequest{source, done, kTransferBlockSize, ""}, peer);
}

void TransferStates::Cancelled(TFileList& list, int64_t total, int64_t done) {
    Distribution(list, total, done);
    list.Cancel();
}

void TransferStates::ConnectionLost(TFileList& list, int64_t total, int64_t done) {
    Distribution(list, total, done);
    list.PeerGone();
}

std::string TransferStates::StudentErrorBox(const std::string& vorname, const std::string& name,
                                            const std::string& errmsg) {
    return StudentError(vorname, name, errmsg).text;
}

TStudentErrorText TransferStates::StudentError(const std::string& vorname, const std::string& name,
                                               const std::string& errmsg) {
    const std::string file = "file" + std::to_string(++m_files) + ".txt";
    m_dir.WriteFile(file, "Text");
    TFileList list;
    list.AddOrFind(m_dir.Path(file), std::string(kRemoteExchangeDir) + file, 0, kTransferDistribute);
    list.Start();
    const TTransferPeer peer{vorname, name, name + "," + vorname};
    // The read carries errmsg, so it answers the distribution with the student's error. The box
    // text and details of the reply are returned.
    const TTransferReply reply = list.AnswerRead(TReadRequest{m_dir.Path(file), 0, 0, errmsg}, peer);
    return {reply.errorBox, reply.errorDetails};
}

void TransferStates::FinishedEmpty(TFileList& list) {
    list.Clear();
    list.Start();
}

}  // namespace orvtest
