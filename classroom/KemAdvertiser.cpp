/*
 * Carries the console adverts exchanged by UDP and keeps the list of other consoles' adverts. A
 * datagram goes through ReadAdvertDatagram, which rebuilds a TKemAdvertiser from the known
 * attributes only, each cleaned and bounded, and then into TKemAdvList::AddOrUpdate. AddOrUpdate
 * drops expired entries, looks for the sender's entry by display text, room, class or pc, and then
 * updates it or appends a new one. The list shares one lock: every look-up returns a copy, and the
 * time is read before the lock is taken. Loopback adverts are stored but only match one another,
 * and the builders at the end produce the console's own Get, Del and Find requests.
 */
#include "classroom/KemAdvertiser.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/AdvertConstants.h"
#include "base/NetText.h"
#include "classroom/NetworkIdentity.h"

#include <algorithm>

namespace {

bool NeedsQuotes(const std::string& item) {
    // An empty item is quoted so that it stays a separate item; otherwise ",," and a missing item
    // could not be told apart.
    if (item.empty())
        return true;
    for (const char c : item) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == ',' || c == '"')
            return true;
    }
    return false;
}

}  // namespace

bool AdvEqualsNoCase(const std::string& a, const std::string& b) {
    return StrEqualsUpper(a, b);
}

std::string MakeCommaText(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ',';
        const std::string& item = items[i];
        if (!NeedsQuotes(item)) {
            text += item;
            continue;
        }
        // Example: items {"PC1", "", "a,b"} give PC1,"","a,b", and say "hi" becomes "say ""hi"""
        // because each inner quote is doubled.
        text += '"';
        for (const char c : item) {
            if (c == '"')
                text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

TKemAdvertiser::TKemAdvertiser() {
    // Leaves a new advert ready to send: named, with this console's pc and user.
    TKemAdvertiser::Clear();
}

void TKemAdvertiser::Clear() {
    // The base Clear empties name, attributes and body. SetPc and SetUser with an empty value then
    // only remove the attribute, so an unknown identity is left out of the element rather than
    // sent as an empty attribute.
    TKemCmd::Clear();
    SenderIp.clear();
    SenderPort = 0;
    Name = kAdvertiseName;
    const NetworkIdentity& own = OwnNetworkIdentity();
    SetPc(own.computerName);
    SetUser(own.userName);
}

bool TKemAdvertiser::Parse(std::string& buffer) {
    // A non-empty Name would make the base parser resume a body, so it is emptied to force a fresh
    // head search.
    Name.clear();
    if (!TKemCmd::Parse(buffer))
        return false;
    // An element with any other name is still consumed from the buffer but reported as false.
    return Name == kAdvertiseName;
}

std::string TKemAdvertiser::GetPc() const { return GetAttr(kAdvAttrPc); }
void TKemAdvertiser::SetPc(std::string_view value) { SetAttr(kAdvAttrPc, value); }
std::string TKemAdvertiser::GetUser() const { return GetAttr(kAdvAttrUser); }
void TKemAdvertiser::SetUser(std::string_view value) { SetAttr(kAdvAttrUser, value); }
std::string TKemAdvertiser::GetAction() const { return GetAttr(kAdvAttrAction); }
void TKemAdvertiser::SetAction(std::string_view value) { SetAttr(kAdvAttrAction, value); }
std::string TKemAdvertiser::GetRaum() const { return GetAttr(kAdvAttrRaum); }
void TKemAdvertiser::SetRaum(std::string_view value) { SetAttr(kAdvAttrRaum, value); }
std::string TKemAdvertiser::GetKlasse() const { return GetAttr(kAdvAttrKlasse); }
void TKemAdvertiser::SetKlasse(std::string_view value) { SetAttr(kAdvAttrKlasse, value); }
std::string TKemAdvertiser::GetLehrer() const { return GetAttr(kAdvAttrLehrer); }
void TKemAdvertiser::SetLehrer(std::string_view value) { SetAttr(kAdvAttrLehrer, value); }
std::string TKemAdvertiser::GetPcList() const { return GetAttr(kAdvAttrPcList); }
void TKemAdvertiser::SetPcList(std::string_view value) { SetAttr(kAdvAttrPcList, value); }
// 0 when the attribute is absent.
int32_t TKemAdvertiser::GetServer() const { return GetAttrInt(kAdvAttrServer, 0); }
void TKemAdvertiser::SetServer(int32_t value) { SetAttrInt(kAdvAttrServer, value); }

std::string TKemAdvertiser::GetDisplayText() const {
    const std::string klasse = GetKlasse();
    const std::string lehrer = GetLehrer();
    // Example: klasse "7b" and lehrer "Mu" give "7b  (Mu)"; only "Mu" gives "Mu"; neither gives
    // "".
    if (!klasse.empty() && !lehrer.empty())
        return klasse + "  (" + lehrer + ")";
    return klasse.empty() ? lehrer : klasse;
}

bool TKemAdvertiser::SameAs(const TKemAdvertiser* other) const {
    if (!other)
        return false;
    return SenderPort == other->SenderPort && GetServer() == other->GetServer() && SenderIp == other->SenderIp &&
           AdvEqualsNoCase(GetPc(), other->GetPc()) && AdvEqualsNoCase(GetRaum(), other->GetRaum()) &&
           AdvEqualsNoCase(GetKlasse(), other->GetKlasse()) && AdvEqualsNoCase(GetLehrer(), other->GetLehrer()) &&
           AdvEqualsNoCase(GetUser(), other->GetUser());
}

void TKemAdvertiser::Assign(const TKemAdvertiser& other) {
    // Without this guard, Clear would wipe the source before it is read.
    if (&other == this)
        return;
    // Clear first puts in this console's pc and user. Each setter then overwrites or removes them,
    // so an attribute the other advert lacks ends up absent here as well.
    Clear();
    SenderPort = other.SenderPort;
    SetServer(other.GetServer());
    SenderIp = other.SenderIp;
    SetPc(other.GetPc());
    SetRaum(other.GetRaum());
    SetPcList(other.GetPcList());
    SetKlasse(other.GetKlasse());
    SetLehrer(other.GetLehrer());
    SetUser(other.GetUser());
    SetAction(other.GetAction());
}

bool ReadAdvertDatagram(std::string_view bytes, TKemAdvertiser& advert) {
    // Oversized datagrams are refused before any copy or parse.
    if (bytes.size() > kAdvertDatagramMax)
        return false;
    std::string text(bytes);
    TKemAdvertiser parsed;
    // Parsed into a separate object so that advert is left untouched when false is returned.
    if (!parsed.Parse(text))
        return false;
    // Rebuilt from the known attributes alone, each cleaned; the base Clear
    // keeps this console's own names out of a datagram that lacks them.
    advert.TKemCmd::Clear();
    advert.SenderIp.clear();
    advert.SenderPort = 0;
    advert.Name = kAdvertiseName;
    for (const char* name : {kAdvAttrPc, kAdvAttrUser, kAdvAttrAction, kAdvAttrRaum, kAdvAttrKlasse,
                             kAdvAttrLehrer, kAdvAttrPcList}) {
        // The pc list gets its own larger bound; every other text is cut to kAdvertTextMax.
        const size_t limit = std::string_view(name) == kAdvAttrPcList ? kAdvertPcListMax : kAdvertTextMax;
        advert.SetAttr(name, CleanNetText(parsed.GetAttr(name), limit));
    }
    // Set only when present; otherwise GetServer reads 0.
    if (parsed.HasAttr(kAdvAttrServer))
        advert.SetServer(parsed.GetServer());
    return true;
}

std::chrono::milliseconds AdvertPeerExpiry(int intervalMs) {
    // The interval is clamped first. The product is formed in 64 bits so that the multiplication
    // cannot overflow int, and kAdvertPeerExpiryMinMs is the lower bound of the result.
    const int interval = std::clamp(intervalMs, kAdvertIntervalMinMs, kAdvertIntervalMaxMs);
    return std::chrono::milliseconds(
        std::max<int64_t>(int64_t{interval} * kAdvertPeerExpiryIntervals, kAdvertPeerExpiryMinMs));
}

TKemAdvList::TKemAdvList() : m_expiry(AdvertPeerExpiry(kDefaultAdvertiseTimeoutMs)) {}

TKemAdvList::TimePoint TKemAdvList::Now() const {
    AdvClock clock;
    {
        CAutoCritSec hold(&m_lock);
        // Only the clock object is copied under the lock, so that a test's callback runs without
        // the lock held.
        clock = m_clock;
    }
    return clock ? clock() : std::chrono::steady_clock::now();
}

// ">=" makes an entry exactly one expiry old count as expired; an expiry of 0 expires every entry
// at once.
bool TKemAdvList::Expired(const Entry& entry, TimePoint now) const { return now - entry.seen >= m_expiry; }

void TKemAdvList::SetClock(AdvClock clock) {
    CAutoCritSec hold(&m_lock);
    // The old clock moves into the parameter and is destroyed after the lock is left.
    std::swap(m_clock, clock);
}

void TKemAdvList::SetExpiry(std::chrono::milliseconds expiry) {
    CAutoCritSec hold(&m_lock);
    m_expiry = expiry;
}

int TKemAdvList::DropExpired() {
    const TimePoint now = Now();
    CAutoCritSec hold(&m_lock);
    return DropExpiredLocked(now);
}

int TKemAdvList::DropExpiredLocked(TimePoint now) {
    const size_t before = m_entries.size();
    std::erase_if(m_entries, [&](const Entry& entry) {
        if (!Expired(entry, now))
            return false;
        LogInfo("AdvExpired: C=%s R=%s K=%s", entry.advert->GetPc().c_str(), entry.advert->GetRaum().c_str(),
                entry.advert->GetKlasse().c_str());
        return true;
    });
    // Any removal frees room, so the next overflow is logged again.
    if (m_entries.size() != before)
        m_fullLogged = false;
    return static_cast<int>(before - m_entries.size());
}

int TKemAdvList::Count() const {
    CAutoCritSec hold(&m_lock);
    return static_cast<int>(m_entries.size());
}

std::optional<TKemAdvertiser> TKemAdvList::Get(int index) const {
    CAutoCritSec hold(&m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return std::nullopt;
    // A copy is returned, so the caller keeps no reference into the list once the lock is
    // released.
    return *m_entries[static_cast<size_t>(index)].advert;
}

bool TKemAdvList::Hidden(const TKemAdvertiser& entry) {
    return entry.SenderIp == kLoopbackAddress;
}

std::optional<TKemAdvertiser> TKemAdvList::GetPeer(int index) const {
    const TimePoint now = Now();
    CAutoCritSec hold(&m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return std::nullopt;
    const Entry& entry = m_entries[static_cast<size_t>(index)];
    // Unlike Get, this also hides loopback and expired entries.
    if (Hidden(*entry.advert) || Expired(entry, now))
        return std::nullopt;
    return *entry.advert;
}

std::string TKemAdvList::GetDisplayText(int index) const {
    const std::optional<TKemAdvertiser> entry = GetPeer(index);
    return entry ? entry->GetDisplayText() : std::string();
}

template <typename Getter>
int TKemAdvList::IndexOf(const std::string& text, Getter getter, bool hidden, TimePoint now) const {
    // Without this, an empty search would match every advert whose attribute is empty.
    if (text.empty())
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TKemAdvertiser& entry = *m_entries[i].advert;
        // The hidden flag must match exactly: peers are searched among peers only, loopback
        // adverts among loopback ones. The first match in list order wins.
        if (Hidden(entry) == hidden && !Expired(m_entries[i], now) && AdvEqualsNoCase(getter(entry), text))
            return static_cast<int>(i);
    }
    return -1;
}

template <typename Getter>
std::optional<TKemAdvertiser> TKemAdvList::FindBy(const std::string& text, Getter getter) const {
    const TimePoint now = Now();
    CAutoCritSec hold(&m_lock);
    // An index of -1 gives nullopt through Get's range check.
    return Get(IndexOf(text, getter, false, now));
}

int TKemAdvList::IndexOfDisplayText(const std::string& text) const {
    const TimePoint now = Now();
    CAutoCritSec hold(&m_lock);
    return IndexOf(text, [](const TKemAdvertiser& entry) { return entry.GetDisplayText(); }, false, now);
}

std::optional<TKemAdvertiser> TKemAdvList::FindByDisplayText(const std::string& text) const {
    return FindBy(text, [](const TKemAdvertiser& entry) { return entry.GetDisplayText(); });
}

std::optional<TKemAdvertiser> TKemAdvList::FindByPc(const std::string& text) const {
    return FindBy(text, [](const TKemAdvertiser& entry) { return entry.GetPc(); });
}

std::optional<TKemAdvertiser> TKemAdvList::FindByKlasse(const std::string& text) const {
    return FindBy(text, [](const TKemAdvertiser& entry) { return entry.GetKlasse(); });
}

std::optional<TKemAdvertiser> TKemAdvList::FindByRaum(const std::string& text) const {
    return FindBy(text, [](const TKemAdvertiser& entry) { return entry.GetRaum(); });
}

int TKemAdvList::FindFor(const TKemAdvertiser& advert, TimePoint now) const {
    // Matching tries display text, then room, then class, then pc. Example: a stored "7b  (Mu)" in
    // room R1 and a new advert "7b  (Ab)" from R1 match by room, so the stored entry is updated
    // instead of a second one being added.
    const bool hidden = Hidden(advert);
    int index =
        IndexOf(advert.GetDisplayText(), [](const TKemAdvertiser& e) { return e.GetDisplayText(); }, hidden, now);
    if (index < 0)
        index = IndexOf(advert.GetRaum(), [](const TKemAdvertiser& e) { return e.GetRaum(); }, hidden, now);
    if (index < 0)
        index = IndexOf(advert.GetKlasse(), [](const TKemAdvertiser& e) { return e.GetKlasse(); }, hidden, now);
    if (index < 0)
        index = IndexOf(advert.GetPc(), [](const TKemAdvertiser& e) { return e.GetPc(); }, hidden, now);
    return index;
}

bool TKemAdvList::AddOrUpdate(const TKemAdvertiser& advert) {
    const TimePoint now = Now();
    CAutoCritSec hold(&m_lock);
    // Expired entries are removed first so that they can neither match nor take up room.
    const bool dropped = DropExpiredLocked(now) > 0;
    const int index = FindFor(advert, now);
    if (index >= 0) {
        Entry& entry = m_entries[static_cast<size_t>(index)];
        // Refreshed even when nothing else changed, which keeps the entry from expiring.
        entry.seen = now;
        if (entry.advert->SameAs(&advert))
            return dropped;
        entry.advert->Assign(advert);
        return true;
    }
    // A full list ignores new senders and logs this once until an entry goes. Known senders are
    // still updated above.
    if (m_entries.size() >= kAdvertPeersMax) {
        if (!m_fullLogged)
            LogWarning("AdvAdd: list full (%zu), further consoles ignored", m_entries.size());
        m_fullLogged = true;
        return dropped;
    }
    auto entry = std::make_unique<TKemAdvertiser>();
    entry->Assign(advert);
    m_entries.push_back({std::move(entry), now});
    return true;
}

void TKemAdvList::Delete(int index) {
    CAutoCritSec hold(&m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + index);
    // The freed room lets a later overflow be logged again.
    m_fullLogged = false;
}

void TKemAdvList::Clear() {
    CAutoCritSec hold(&m_lock);
    m_entries.clear();
    m_fullLogged = false;
}

std::string BuildAdvertiseGetCmd() {
    TKemAdvertiser advert;
    // Carries this console's pc and user from the constructor, plus the action.
    advert.SetAction(kAdvActionGet);
    return advert.GetText();
}

std::string BuildAdvertiseDelCmd() {
    TKemAdvertiser advert;
    advert.SetAction(kAdvActionDel);
    return advert.GetText();
}

std::string BuildAdvertiseFindCmd(const std::string& klasse, const std::string& raum) {
    TKemAdvertiser advert;
    advert.SetAction(kAdvActionFind);
    // Trimmed values; a value that is blank after trimming leaves its attribute out.
    advert.SetRaum(Trim(raum));
    advert.SetKlasse(Trim(klasse));
    return advert.GetText();
}
