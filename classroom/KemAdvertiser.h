#pragma once
// The advert element that consoles exchange by UDP, the list of other
// consoles' adverts, and the builders of the console's requests. An advert
// says which PC, room and class a console serves and where its student
// server listens.

#include "base/CritSec.h"
#include "classroom/KemCmd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TKemAdvertiser : public TKemCmd {
public:
    // Filled as Clear leaves it.
    TKemAdvertiser();

    // Empty element, then name "Advertise" with this console's pc and user.
    void Clear() override;
    // True only for a complete element named exactly "Advertise"; a partly
    // received element is never resumed.
    bool Parse(std::string& buffer) override;

    std::string GetPc() const;
    void SetPc(std::string_view value);
    std::string GetUser() const;
    void SetUser(std::string_view value);
    std::string GetAction() const;
    void SetAction(std::string_view value);
    std::string GetRaum() const;
    void SetRaum(std::string_view value);
    std::string GetKlasse() const;
    void SetKlasse(std::string_view value);
    std::string GetLehrer() const;
    void SetLehrer(std::string_view value);
    std::string GetPcList() const;
    void SetPcList(std::string_view value);
    int32_t GetServer() const;
    void SetServer(int32_t value);

    // klasse + "  (" + lehrer + ")" when both are set, else whichever is set.
    std::string GetDisplayText() const;
    // Same sender and server, and pc, raum, klasse, lehrer, user equal without
    // regard to case; action and pclist do not count.
    bool SameAs(const TKemAdvertiser* other) const;
    void Assign(const TKemAdvertiser& other);

    // The datagram's sender; empty and 0 for the console's own adverts.
    std::string SenderIp;
    int32_t SenderPort = 0;
};

// Reads one datagram into advert: only its first element counts, and only a
// complete "Advertise" one. The texts are then cut to their bounds and freed
// of control characters, so that nothing a peer sends reaches the list, a
// log line or a message box unchecked. False for anything else.
bool ReadAdvertDatagram(std::string_view bytes, TKemAdvertiser& advert);

// The monotonic clock, replaceable so that tests can drive the expiry.
using AdvClock = std::function<std::chrono::steady_clock::time_point()>;

// How long an advert counts without being refreshed, for an advert interval.
std::chrono::milliseconds AdvertPeerExpiry(int intervalMs);

// The list of other consoles' adverts. Every operation takes the list's lock.
// Adverts from 127.0.0.1 are kept but never found by the look-ups. An entry
// not refreshed within the expiry is found by nothing and dropped by the
// next change of the list or DropExpired.
class TKemAdvList {
public:
    TKemAdvList();
    TKemAdvList(const TKemAdvList&) = delete;
    TKemAdvList& operator=(const TKemAdvList&) = delete;

    int Count() const;
    std::optional<TKemAdvertiser> Get(int index) const;
    // The entry unless it came from 127.0.0.1.
    std::optional<TKemAdvertiser> GetPeer(int index) const;
    std::string GetDisplayText(int index) const;
    // -1 when the text is empty or no peer shows it (case ignored).
    int IndexOfDisplayText(const std::string& text) const;
    std::optional<TKemAdvertiser> FindByDisplayText(const std::string& text) const;
    // The first peer whose attribute equals text, case ignored; none for "".
    std::optional<TKemAdvertiser> FindByPc(const std::string& text) const;
    std::optional<TKemAdvertiser> FindByKlasse(const std::string& text) const;
    std::optional<TKemAdvertiser> FindByRaum(const std::string& text) const;

    // Updates the sender's entry, found by display text, room, class or pc,
    // or appends one; true when the list changed. Once the list holds its
    // maximum, adverts that match no entry are dropped.
    bool AddOrUpdate(const TKemAdvertiser& advert);
    void Delete(int index);
    void Clear();

    // An empty clock means steady_clock.
    void SetClock(AdvClock clock);
    void SetExpiry(std::chrono::milliseconds expiry);
    // Removes the expired entries; how many went.
    int DropExpired();

private:
    struct Entry {
        std::unique_ptr<TKemAdvertiser> advert;
        std::chrono::steady_clock::time_point seen;  // last received
    };
    using Entries = std::vector<Entry>;
    using TimePoint = std::chrono::steady_clock::time_point;
    // Asked with the lock left: the clock is a test's callback.
    TimePoint Now() const;
    // The rest under m_lock, with the time asked before it was taken.
    bool Expired(const Entry& entry, TimePoint now) const;
    int DropExpiredLocked(TimePoint now);
    // Entries that a look-up for advert may see: the peers, or, for an advert
    // from 127.0.0.1, the other such entries (so that they cannot pile up).
    int FindFor(const TKemAdvertiser& advert, TimePoint now) const;
    static bool Hidden(const TKemAdvertiser& entry);
    template <typename Getter>
    int IndexOf(const std::string& text, Getter getter, bool hidden, TimePoint now) const;
    template <typename Getter>
    std::optional<TKemAdvertiser> FindBy(const std::string& text, Getter getter) const;

    mutable CCritSec1 m_lock;  // guards everything below
    Entries m_entries;
    AdvClock m_clock;
    std::chrono::milliseconds m_expiry;
    bool m_fullLogged = false;
};

std::string BuildAdvertiseGetCmd();
std::string BuildAdvertiseDelCmd();
std::string BuildAdvertiseFindCmd(const std::string& klasse, const std::string& raum);

// TStringList-style comma text: an item that is empty or holds a blank, a
// control character, a comma or a quote goes in double quotes, with its
// quotes doubled.
std::string MakeCommaText(const std::vector<std::string>& items);

// Case-blind equality as every name comparison here needs it.
bool AdvEqualsNoCase(const std::string& a, const std::string& b);
