// Who may stay of the connections that the server thread accepts: the
// bounds on connections that wait to log on (per address and in all), the
// making of room when one is full, what the teacher is told of an address
// that is refused, and the descriptors that the bounds need. Server thread
// only, but for the start-up's raise of the descriptor limit.

#include "classroom/TcpServerThread.h"

#include "base/Logger.h"
#include "base/PeerLog.h"
#include "base/RefPtr.h"
#include "classroom/ServerConstants.h"
#include "platform/Net.h"
#include "platform/ResourceLimits.h"

#include <algorithm>

namespace {

// At most this many addresses are remembered as told; then the memory
// starts afresh (a host that keeps crowding is told again, rarely).
constexpr size_t kCrowdedAddressesRemembered = 1024;

// Who goes first among the waiting connections of one address.
enum Leaving : int {
    kNeverAsked = 0,  // said nothing that logs on, and had its time to
    kAsked = 1,       // asked for names: a person may be typing there
    kTooNew = 2,      // placed early, its first-words time not over
};

unsigned long long Count(uint64_t value) { return static_cast<unsigned long long>(value); }

void LogBounds(const char* how, uint64_t limit) {
    const ServerBounds bounds = BoundsForDescriptors(limit);
    LogInfo("RaiseDescriptorLimit: %s %llu descriptors: %zu connections, %zu of them waiting to log on, %zu new "
            "ones waiting to speak, %zu accepted at once",
            how, Count(limit), bounds.connections, bounds.pending, bounds.newcomers, bounds.acceptsPerWake);
}

}  // namespace

// Raised to what the bounds need, not to the hard limit (which may be a
// million): the programs that the console starts inherit the soft limit,
// and some size their tables by it or close every descriptor below it.
void TTcpServerThread::RaiseDescriptorLimit() {
    plat::DescriptorLimit limit;
    if (!plat::GetDescriptorLimit(limit)) {
        LogWarning("RaiseDescriptorLimit: the limit on open descriptors cannot be read");
        return;
    }
    uint64_t got = limit.soft;
    if (got < kWantedDescriptors) {
        const uint64_t wanted = std::min<uint64_t>(kWantedDescriptors, limit.hard);
        if (wanted > got && plat::SetDescriptorSoftLimit(wanted)) got = wanted;
        if (got < kWantedDescriptors)
            LogWarning("RaiseDescriptorLimit: %llu descriptors of %llu wanted (hard limit %llu)", Count(got),
                       Count(kWantedDescriptors), Count(limit.hard));
    }
    LogBounds(got != limit.soft ? "raised to" : "keeps", got);
}

size_t TTcpServerThread::MaxConnections() const {
    const size_t setting = m_maxConnections.load();
    return setting != 0 ? setting : m_bounds.connections;
}

size_t TTcpServerThread::MaxPending() const {
    const size_t setting = m_maxPending.load();
    return setting != 0 ? setting : m_bounds.pending;
}

size_t TTcpServerThread::MaxPendingPerAddress() const {
    const size_t setting = m_maxPendingPerAddress.load();
    return setting != 0 ? setting : kMinPendingPerAddress;
}

TTcpServerThread::Counts TTcpServerThread::CountConnections(uint32_t address) const {
    Counts counts;
    CAutoCritSec lock(&m_lock);
    for (const TTcpConn* conn : m_connections) {
        if (conn->IsClosing()) continue;
        const bool here = conn->Peer().sin_addr.s_addr == address;
        if (conn->IsLoggedOn()) {
            counts.loggedOnHere += here ? 1 : 0;
            continue;
        }
        if (!conn->m_placed) continue;
        ++counts.pendingAll;
        counts.pendingHere += here ? 1 : 0;
    }
    return counts;
}

bool TTcpServerThread::AdmitAddress(const CSockAddrIn& peer) {
    const Counts counts = CountConnections(peer.sin_addr.s_addr);
    if (counts.loggedOnHere < std::max(MaxLoggedOnPerAddress(), MaxPendingPerAddress())) return true;
    Crowded(peer, counts.pendingHere + counts.loggedOnHere, counts.pendingHere);
    return false;
}

bool TTcpServerThread::TakeWaitingPlace(TTcpConn& conn) {
    const CSockAddrIn& peer = conn.Peer();
    const Counts counts = CountConnections(peer.sin_addr.s_addr);
    const bool fullHere = counts.pendingHere >= MaxPendingPerAddress();
    if ((fullHere || counts.pendingAll >= MaxPending()) && !MakeRoom(peer.sin_addr.s_addr, fullHere, conn.PeerLog())) {
        Crowded(peer, counts.pendingHere + counts.loggedOnHere + 1, counts.pendingHere + 1);
        return false;
    }
    return true;
}

int TTcpServerThread::GoingOrder(const TTcpConn& conn, int64_t nowMs) const {
    if (conn.IsAskedForNames()) return kAsked;
    return conn.m_spoke || nowMs - conn.m_acceptedMs >= m_firstWordsMs.load() ? kNeverAsked : kTooNew;
}

// A full bound makes room instead of refusing the newcomer: a connection
// that waits to log on and that nobody waits on goes. At the bound of the
// newcomer's address one of that address; at the bound in all one of the
// address that holds most (as the teacher's questions make room), so that a
// flood reaches a student of an address of his own only when it spreads
// over as many addresses as there are places. Of that address first the
// oldest never asked for names, then the oldest asked (a person may be
// typing there), last one whose first-words time is not over; never one
// whose question waits for the teacher, nor a newcomer that has not taken
// its place yet (PlaceNewcomers). Between addresses that hold as many, the
// one whose first to go comes first in that order, then the older.
bool TTcpServerThread::MakeRoom(uint32_t address, bool sameAddress, CPeerLog& newcomer) {
    const auto ahead = [](const Holder& a, const Holder& b) {
        if (a.count != b.count) return a.count > b.count;
        if (a.order != b.order) return a.order < b.order;
        return a.arrival < b.arrival;
    };
    const int64_t now = TTcpConn::NowMs();
    RefPtr<TTcpConn> victim;
    {
        CAutoCritSec lock(&m_lock);
        m_holders.Start(m_connections.size());
        const Holder* chosen = nullptr;
        size_t arrival = 0;
        // The list is in the order of arrival. A holder only gains, so the
        // one ahead of all so far is known at each step.
        for (TTcpConn* conn : m_connections) {
            if (conn->IsClosing() || conn->IsLoggedOn() || conn->IsHeld() || !conn->m_placed) continue;
            const uint32_t there = conn->Peer().sin_addr.s_addr;
            if (sameAddress && there != address) continue;
            Holder& holder = m_holders[there];
            const int order = GoingOrder(*conn, now);
            if (holder.first == nullptr || order < holder.order) {
                holder.first = conn;
                holder.order = order;
                holder.arrival = arrival;
            }
            ++holder.count;
            ++arrival;
            if (chosen == nullptr || ahead(holder, *chosen)) chosen = &holder;
        }
        if (chosen != nullptr) victim = RefPtr<TTcpConn>::Share(chosen->first);
    }
    if (!victim) return false;
    if (const auto line = m_churn.Note(CConnectionChurnLog::kMadeRoom, now, newcomer)) {
        LogInfo("HandleAccept: %s waited longest to log on%s; closed for a new connection from %s",
                victim->PeerText().c_str(), victim->IsAskedForNames() ? " (asked for names)" : "",
                plat::FormatIpv4(address).c_str());
    }
    victim->Abandon();
    return true;
}

void TTcpServerThread::Crowded(const CSockAddrIn& peer, size_t connections, size_t pending) {
    const uint32_t address = peer.sin_addr.s_addr;
    if (m_crowding.size() >= kCrowdedAddressesRemembered && m_crowding.count(address) == 0) m_crowding.clear();
    Crowding& crowding = m_crowding[address];
    if (crowding.told) return;
    const int64_t now = TTcpConn::NowMs();
    if (crowding.toldMs != 0 && now - crowding.toldMs < kCrowdedRetellMs) return;
    crowding.told = true;
    crowding.toldMs = now;
    LogWarning("HandleAccept: %s has %zu connections (%zu not logged on), further ones are refused",
               plat::FormatIpv4(address).c_str(), connections, pending);
    OnAddressCrowding(peer, true);
}

void TTcpServerThread::AdmittedAgain(const CSockAddrIn& peer) {
    if (m_crowding.empty()) return;
    const auto it = m_crowding.find(peer.sin_addr.s_addr);
    if (it == m_crowding.end() || !it->second.told) return;
    it->second.told = false;
    OnAddressCrowding(peer, false);
}

// A newcomer takes its place among the connections that wait to log on only
// once it has had its chance to speak: what a student sends right after
// connecting is his log-on, and one that logs on needs no place. So a class
// that connects into a full server pushes nobody out, and a flood accepted
// in one go cannot push out a student who connected just before it. Its
// time is its own: only newcomers that are still silent count as newer ones
// that wait, never those of a flood that spoke and took their places, so a
// flood that speaks cannot make a silent student take his place early.
void TTcpServerThread::PlaceNewcomers(int64_t nowMs) {
    std::erase_if(m_newcomers, [this, nowMs](RefPtr<TTcpConn>& newcomer) {
        TTcpConn& conn = *newcomer;
        if (!conn.m_placed && !conn.m_spoke && !conn.IsLoggedOn() && !conn.IsClosing()) return false;
        if (!conn.m_placed) Place(conn, nowMs);
        return true;
    });
    // The silent ones in the order of arrival; too many of them place the
    // oldest early, which then goes last among its address's (GoingOrder).
    while (!m_newcomers.empty()) {
        TTcpConn& conn = *m_newcomers.front();
        if (nowMs - conn.m_acceptedMs < m_firstWordsMs.load() && m_newcomers.size() <= m_bounds.newcomers) break;
        Place(conn, nowMs);
        m_newcomers.pop_front();
    }
}

void TTcpServerThread::Place(TTcpConn& conn, int64_t nowMs) {
    // What its place costs others is logged as its own lines.
    CPeerLogScope peer(conn.PeerLog());
    // Counted among those that wait, and a candidate to give up its place,
    // only once it has one.
    if (conn.IsClosing()) {
        conn.m_placed = true;
        return;
    }
    const bool placed = conn.IsLoggedOn() || TakeWaitingPlace(conn);
    conn.m_placed = true;
    if (placed) {
        AdmittedAgain(conn.Peer());
        return;
    }
    if (const auto line = m_churn.Note(CConnectionChurnLog::kRefused, nowMs, conn.PeerLog()))
        LogInfo("HandleAccept: %s refused, no connection that waits to log on could give up its place",
                conn.PeerText().c_str());
    conn.Abandon();
}
