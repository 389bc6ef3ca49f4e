/*
 * Runs the advert protocol over one UDP socket. Init reads the settings, resolves the target,
 * opens the socket, hooks it to the event loop and asks the others with a "get". Incoming
 * datagrams reach HandleAdvert either through ReadPending or through the search. HandleAdvert
 * drops the console's own datagrams, rations log lines by sender, answers "find" and "get" with
 * the own advert, and hands every other datagram to the peer list. StartAdvertise searches for
 * conflicts, fills in the own advert and starts the repeating timer whose handler broadcasts it.
 * Every send goes through Broadcast, which adds each subnet's directed broadcast when the target
 * is the limited broadcast.
 */
#include "classroom/Advertiser.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/NetworkIdentity.h"
#include "platform/Net.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/SettingsCatalogue.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

// Set only by the first instance constructed, and cleared by that same instance's destructor.
TglbAdvertiser* glbAdvertiser = nullptr;

namespace {

// Values outside 0..65535 are logged and become 0, which Init treats as adverts switched off.
// Example: 70000 gives 0.
int CheckedPort(const Setting& setting, int value) {
    if (value >= 0 && value <= 65535)
        return value;
    LogError("Advertiser: %s=%d is no port, 0 taken", std::string(setting.path).c_str(), value);
    return 0;
}

bool IsLoopbackIp(const std::string& address) {
    uint32_t networkOrder = 0;
    return plat::ParseDottedIpv4(address.c_str(), networkOrder) && (ntohl(networkOrder) >> 24) == 127;
}

// Blocks the calling thread, which is the main thread, so the window stalls for the whole pause.
void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

// Only the ports are checked here; the timeout is clamped later, each time the timer is armed.
AdvertSettings ReadAdvertSettings() {
    AdvertSettings values;
    values.target = ReadSettingText(settings::AdvertiseIP);
    values.advertPort = CheckedPort(settings::AdvertisePort, ReadSettingInt(settings::AdvertisePort));
    values.timeoutMs = ReadSettingInt(settings::AdvertiseTimeout);
    values.tcpPort = CheckedPort(settings::TcpCtrlServerPort, ReadSettingInt(settings::TcpCtrlServerPort));
    return values;
}

std::vector<std::string> LocalSubnetBroadcasts() {
    std::vector<std::string> addresses;
    std::vector<plat::NetAdapter> adapters;
    if (!plat::ListAdapters(adapters))
        return addresses;
    for (const plat::NetAdapter& adapter : adapters) {
        if (adapter.loopback)
            continue;
        for (const plat::AdapterAddress& address : adapter.addresses) {
            // Skips unconfigured addresses and masks of zero, for which the address | ~mask below
            // would give no subnet broadcast.
            if (address.address == 0 || address.mask == 0)
                continue;
            addresses.push_back(plat::FormatIpv4(address.address | ~address.mask));
        }
    }
    return addresses;
}

// The peer list shares the injected clock. If EnsureInit fails here, m_initialised stays false and
// the next EnsureInit tries again.
TglbAdvertiser::TglbAdvertiser(AdvertiserEnvironment environment) : m_env(std::move(environment)) {
    if (!glbAdvertiser)
        glbAdvertiser = this;
    m_peers.SetClock(m_env.clock);
    m_timer = std::make_unique<QTimer>();
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { AdvSendTimerTimer(); });
    m_advertLinesTimer = std::make_unique<QTimer>();
    m_advertLinesTimer->setSingleShot(true);
    QObject::connect(m_advertLinesTimer.get(), &QTimer::timeout, [this] { SumAdvertLines(); });
    EnsureInit();
}

// Dropped lines are summed first, then the advert is withdrawn while the socket is still open, and
// only then is the server stopped.
TglbAdvertiser::~TglbAdvertiser() {
    SumAdvertLines();
    Done();
    StopControlServer();
    if (glbAdvertiser == this)
        glbAdvertiser = nullptr;
}

AdvertSettings TglbAdvertiser::Settings() const {
    // Injected settings bypass ReadAdvertSettings, so their ports are checked again here.
    AdvertSettings values = m_env.settings ? m_env.settings() : ReadAdvertSettings();
    values.advertPort = CheckedPort(settings::AdvertisePort, values.advertPort);
    values.tcpPort = CheckedPort(settings::TcpCtrlServerPort, values.tcpPort);
    return values;
}

bool TglbAdvertiser::IsTimerActive() const {
    return m_timer->isActive();
}

int TglbAdvertiser::TimerInterval() const {
    return m_timer->interval();
}

bool TglbAdvertiser::Init() {
    // If the data module is missing, Init returns without setting a failure text, and a later
    // EnsureInit can try again.
    if (m_env.dataModuleReady && !m_env.dataModuleReady())
        return false;
    // Closing first means a repeated Init always starts from a closed socket and no notifier.
    Deactivate();
    const AdvertSettings settings = Settings();
    m_advertPort = static_cast<uint16_t>(settings.advertPort);
    m_interval = settings.timeoutMs;
    // Peer expiry follows the configured interval, so it is set before any advert can arrive.
    m_peers.SetExpiry(AdvertPeerExpiry(m_interval));
    m_initFailure.clear();
    if (m_advertPort == 0) {
        LogError("Advertiser init failed port=0");
        m_initFailure = kAdvertPortZeroText;
        return false;
    }
    if (!ResolveTarget(settings.target))
        return false;
    if (!m_socket.Open(m_advertPort)) {
        const int error = m_socket.LastError();
        Deactivate();
        LogError("Advertiser init failed by exeption");
        m_initFailure = kAdvertPortFailedBegin + std::to_string(m_advertPort) + kAdvertPortFailedEnd +
                        Win32ErrorText(error);
        return false;
    }
    Activate();
    // The "get" asks every console to advertise, so the peer list fills before a search reads it.
    SendGet();
    LogInfo("Advertiser started port=%u", static_cast<unsigned>(m_advertPort));
    return true;
}

// A host name is resolved once, as the screen stream's address is, so that
// every advert goes to one dotted address; a name that resolves to nothing
// stops the adverts with a reason instead of silently sending none.
bool TglbAdvertiser::ResolveTarget(const std::string& configured) {
    const std::string text = Trim(configured);
    if (text.empty() || text == kLimitedBroadcast) {
        m_target = kLimitedBroadcast;
        return true;
    }
    const CSockAddrIn address = m_env.resolve ? ParseSockAddr(text, m_env.resolve) : ParseSockAddr(text);
    // An address of 0 means the text neither parsed nor resolved.
    if (address.sin_addr.s_addr == 0) {
        LogError("Advertiser init failed: AdvertiseIP '%s' is no address and resolves to none", text.c_str());
        m_initFailure = kAdvertAddressUnknownBegin + text + kAdvertAddressUnknownEnd;
        return false;
    }
    m_target = plat::FormatIpv4(address.sin_addr.s_addr);
    // A log line is written only when a name was resolved to a different dotted text.
    if (m_target != text)
        LogInfo("Advertiser: AdvertiseIP '%s' is %s", text.c_str(), m_target.c_str());
    return true;
}

bool TglbAdvertiser::EnsureInit() {
    // A success is kept, while a failure is retried on the next call.
    if (!m_initialised)
        m_initialised = Init();
    return m_initialised;
}

void TglbAdvertiser::Done() {
    StopAdvertise();
    Deactivate();
    m_peers.Clear();
    // Clearing the flag makes the next EnsureInit run the whole Init again.
    m_initialised = false;
    LogInfo("Advertiser done");
}

void TglbAdvertiser::Activate() {
    // The notifier watches the handle for readability. Deactivate resets it before closing the
    // socket, so it never watches a closed handle.
    m_notifier = std::make_unique<QSocketNotifier>(m_socket.Handle(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadPending(); });
}

void TglbAdvertiser::Deactivate() {
    m_notifier.reset();
    m_socket.Close();
}

// The search may have read the socket meanwhile: a wake-up can find it empty.
void TglbAdvertiser::ReadPending() {
    // The loop ends at the first empty read or after kAdvertReadsPerWake datagrams; oversized
    // datagrams are taken off the socket and dropped.
    for (int i = 0; i < kAdvertReadsPerWake && m_socket.IsOpen(); ++i) {
        const std::optional<AdvertDatagram> datagram = m_socket.Read(0);
        if (!datagram)
            return;
        if (!datagram->oversized)
            HandleAdvert(datagram->senderIp, datagram->senderPort, datagram->bytes);
    }
}

bool TglbAdvertiser::SendTo(const std::string& address, uint16_t port, const std::string& text) {
    // A closed socket, port 0, an empty address or an empty text sends nothing.
    if (!m_socket.IsOpen() || port == 0 || address.empty() || text.empty())
        return false;
    // A datagram that the tap keeps back still counts as sent for the caller.
    if (m_env.sendTap && !m_env.sendTap(address, port, text))
        return true;
    return m_socket.SendTo(address, port, text);
}

void TglbAdvertiser::Broadcast(const std::string& text) {
    if (m_target == kLimitedBroadcast) {
        const std::vector<std::string> subnets =
            m_env.subnetBroadcasts ? m_env.subnetBroadcasts() : LocalSubnetBroadcasts();
        for (const std::string& address : subnets)
            SendTo(address, m_advertPort, text);
    }
    SendTo(m_target, m_advertPort, text);
}

void TglbAdvertiser::SendGet() {
    Broadcast(BuildAdvertiseGetCmd());
}

void TglbAdvertiser::LogAdvert(const char* prefix, const TKemAdvertiser& advert) {
    LogDebug("%s C=%s U=%s R=%s K=%s N=%s P=%s", prefix, advert.GetPc().c_str(), advert.GetUser().c_str(),
             advert.GetRaum().c_str(), advert.GetKlasse().c_str(), advert.GetLehrer().c_str(),
             advert.GetPcList().c_str());
}

// Our own datagrams come back to us: from one of our addresses, or, sent to
// a loopback broadcast, from a loopback address that the list of our
// addresses does not hold, then recognisable by our port and computer name.
bool TglbAdvertiser::IsOwnDatagram(const std::string& senderIp, uint16_t senderPort) const {
    if (IsOwnAddress(OwnNetworkIdentity(), senderIp))
        return true;
    // This check uses m_received, so it holds only after the datagram has been parsed into it, as
    // HandleOthersAdvert does before calling.
    return IsLoopbackIp(senderIp) && senderPort == m_advertPort &&
           AdvEqualsNoCase(m_received.GetPc(), OwnNetworkIdentity().computerName);
}

void TglbAdvertiser::HandleAdvert(const std::string& senderIp, uint16_t senderPort, std::string_view bytes) {
    // Datagrams from the console's own addresses are dropped before any parsing or logging.
    if (IsOwnAddress(OwnNetworkIdentity(), senderIp))
        return;
    {
        uint32_t address = 0;
        plat::ParseDottedIpv4(senderIp.c_str(), address);
        // The sender's IPv4 address keys its log ration, and the scope makes the lines written
        // while the datagram is handled draw on it.
        CPeerLog sender(m_advertSenders, address);
        CPeerLogScope scope(sender);
        HandleOthersAdvert(senderIp, senderPort, bytes);
    }
    // Runs after the scope has ended, so that it sees the drops of this datagram.
    NoteAdvertLinesDropped();
}

void TglbAdvertiser::NoteAdvertLinesDropped() {
    // Nothing happens when no new lines were dropped or when a summary is already armed.
    if (m_advertLines->Dropped() == m_advertLinesSummed || m_advertLinesTimer->isActive())
        return;
    // The summary is due one second after the last one and is clamped to 0..1000 ms. Example: a
    // summary 300 ms ago gives a wait of 700 ms.
    const auto due = m_advertLinesSumAt + std::chrono::milliseconds(kAdvertLinesSumIntervalMs);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    m_advertLinesTimer->start(static_cast<int>(std::clamp<int64_t>(wait.count(), 0, kAdvertLinesSumIntervalMs)));
}

void TglbAdvertiser::SumAdvertLines() {
    const uint64_t dropped = m_advertLines->Dropped();
    if (dropped == m_advertLinesSummed)
        return;
    // Example: 150 lines dropped in total, of which 100 were already summed, logs 50.
    const uint64_t count = dropped - m_advertLinesSummed;
    m_advertLinesSummed = dropped;
    m_advertLinesSumAt = std::chrono::steady_clock::now();
    LogInfo("Advertiser: Adverts anderer, nicht einzeln protokolliert: %llu Zeilen",
            static_cast<unsigned long long>(count));
}

void TglbAdvertiser::HandleOthersAdvert(const std::string& senderIp, uint16_t senderPort, std::string_view bytes) {
    // Datagrams that do not parse as an advert are ignored.
    if (!ReadAdvertDatagram(bytes, m_received))
        return;
    m_received.SenderIp = senderIp;
    m_received.SenderPort = senderPort;
    // The check for the console's own datagram comes after parsing, because its loopback case
    // compares the parsed computer name.
    if (IsOwnDatagram(senderIp, senderPort))
        return;

    const std::string action = m_received.GetAction();
    // A "find" is answered only when it matches, a "get" is always answered, and every other
    // action goes to the peer list.
    if (AdvEqualsNoCase(action, kAdvActionFind)) {
        LogAdvert("AdvFind: ", m_received);
        AnswerFind();
        return;
    }
    if (AdvEqualsNoCase(action, kAdvActionGet)) {
        AnswerNow();
        return;
    }
    LogDebug("AdvAdd: C=%s U=%s R=%s K=%s N=%s", m_received.GetPc().c_str(), m_received.GetUser().c_str(),
             m_received.GetRaum().c_str(), m_received.GetKlasse().c_str(), m_received.GetLehrer().c_str());
    m_peers.AddOrUpdate(m_received);
}

void TglbAdvertiser::AnswerFind() {
    // An empty asked name never matches. Class is tried before room and room before PC, and only
    // the first match is logged.
    const auto matches = [](const std::string& asked, const std::string& own) {
        return !asked.empty() && AdvEqualsNoCase(asked, own);
    };
    const char* found = nullptr;
    if (matches(m_received.GetKlasse(), m_own.GetKlasse()))
        found = "AdvFind: found Klasse";
    else if (matches(m_received.GetRaum(), m_own.GetRaum()))
        found = "AdvFind: found Raum";
    else if (matches(m_received.GetPc(), m_own.GetPc()))
        found = "AdvFind: found Computer";
    if (!found)
        return;
    // The answer may still be held back by the spacing in AnswerNow; the match is logged either
    // way.
    AnswerNow();
    LogInfo("%s", found);
}

void TglbAdvertiser::AnswerNow() {
    const auto now = m_env.clock ? m_env.clock() : std::chrono::steady_clock::now();
    // Example: with the last answer at t, a question at t+60 ms gets no answer and one at t+100 ms
    // does.
    if (m_lastAnswer && now - *m_lastAnswer < std::chrono::milliseconds(kAdvertAnswerSpacingMs))
        return;
    m_lastAnswer = now;
    AdvSendTimerTimer();
}

void TglbAdvertiser::AdvSendTimerTimer() {
    // Stopping first means an answer restarts the full interval. With a closed socket the timer
    // stays stopped.
    m_timer->stop();
    if (!m_socket.IsOpen())
        return;
    LogAdvert("Advertise: ", m_own);
    Broadcast(m_own.GetText());
    // Example: an interval of 500 or 0 becomes 1000, and one of 900000 becomes 600000.
    m_interval = std::clamp(m_interval, kAdvertIntervalMinMs, kAdvertIntervalMaxMs);
    m_timer->start(m_interval);
}

std::optional<AdvHit> TglbAdvertiser::AdvFind(const std::string& klasse, const std::string& raum) const {
    std::optional<AdvHit> hit;
    const auto take = [&hit](std::optional<TKemAdvertiser> entry, AdvConflict reason) {
        if (entry)
            hit = AdvHit{std::move(*entry), reason};
    };
    const char* prefix = "AdvFind: Found PC";
    // This console's computer name is always searched for. The prefix stays with the step that
    // hit, since later steps are skipped once a hit exists.
    take(m_peers.FindByPc(OwnNetworkIdentity().computerName), AdvConflict::Pc);
    // Each step runs while nothing is found yet; a room or class named
    // DEFAULT is everybody's and never searched for.
    if (!hit && !AdvEqualsNoCase(raum, kDefaultName)) {
        prefix = "AdvFind: Found Raum";
        take(m_peers.FindByRaum(raum), AdvConflict::Raum);
    }
    if (!hit && !AdvEqualsNoCase(klasse, kDefaultName)) {
        prefix = "AdvFind: Found Klasse";
        take(m_peers.FindByKlasse(klasse), AdvConflict::Klasse);
    }
    if (hit)
        LogAdvert(prefix, hit->advert);
    return hit;
}

void TglbAdvertiser::LogSearch(const std::string& klasse, const std::string& raum) const {
    LogInfo("AdvSearch: C=%s R=%s K=%s", OwnNetworkIdentity().computerName.c_str(), raum.c_str(), klasse.c_str());
}

std::optional<AdvHit> TglbAdvertiser::AdvSearch(const std::string& klasse, const std::string& raum) {
    LogSearch(klasse, raum);
    // Expired entries go first, so that a console that vanished does not block the session.
    m_peers.DropExpired();
    if (std::optional<AdvHit> hit = AdvFind(klasse, raum))
        return hit;
    // Without a socket there is no network search and no hit is reported.
    if (!EnsureInit())
        return std::nullopt;
    // In each pass one "find" is broadcast, then up to 200 ms wait for the first datagram and 10
    // ms for each further one, at most 50 in all. Every datagram handled is stored, whether it
    // relates to the search or not, and the list is checked after each.
    for (int pass = 0; pass < kSearchPasses; ++pass) {
        Broadcast(BuildAdvertiseFindCmd(klasse, raum));
        std::optional<AdvertDatagram> datagram = m_socket.Read(kSearchFirstWaitMs);
        for (int handled = 0; datagram && handled < kSearchMaxPerPass; ++handled) {
            if (!datagram->oversized)
                HandleAdvert(datagram->senderIp, datagram->senderPort, datagram->bytes);
            if (std::optional<AdvHit> hit = AdvFind(klasse, raum))
                return hit;
            datagram = m_socket.Read(kSearchNextWaitMs);
        }
        LogSearch(klasse, raum);
    }
    // A final check of the list covers the passes that ended without a hit after a datagram.
    return AdvFind(klasse, raum);
}

bool TglbAdvertiser::StartAdvertise(const std::string& klasse, const std::string& raum, int tcpPort,
                                    const std::string& pcList) {
    // Any advert that is running is withdrawn first, which also clears m_own.
    StopAdvertise();
    m_advertiseFailure.clear();
    if (!EnsureInit()) {
        LogError("AdvertiseServer initialized failed");
        m_advertiseFailure = m_initFailure;
        return false;
    }
    if (tcpPort == 0) {
        LogError("Advertise Server start failed tcpPort=0");
        m_advertiseFailure = kServerFailedBegin + std::string(kServerFailedEnd);
        return false;
    }
    // A given PC list skips the search for conflicts altogether.
    if (pcList.empty() && AdvSearch(klasse, raum)) {
        LogError("Advertise Server start failed: PC, Raum oder Klasse wird bereits benutzt");
        m_advertiseFailure = kAdvertInUseText;
        return false;
    }
    m_own.SetAction(kAdvActionAdd);
    m_own.SetRaum(Trim(raum));
    m_own.SetKlasse(Trim(klasse));
    // Each text is trimmed, and the PC list is also upper-cased.
    m_own.SetPcList(StrToUpper(Trim(pcList)));
    m_own.SetServer(tcpPort);
    LogInfo("Advertise Server started");
    SendGet();
    // The "get" goes out first, and then the pause comes before the first "add" that
    // AdvSendTimerTimer sends and repeats.
    Pause(kAdvertAfterGetMs);
    AdvSendTimerTimer();
    m_advertising = true;
    return true;
}

void TglbAdvertiser::StopAdvertise() {
    m_timer->stop();
    // The withdrawal is sent only while the socket is open, but the own advert and the flag are
    // cleared either way.
    if (m_socket.IsOpen()) {
        const std::string withdrawal = BuildAdvertiseDelCmd();
        Broadcast(withdrawal);
        Pause(kAdvertDelPauseMs);
        Broadcast(withdrawal);
    }
    m_own.Clear();
    m_advertising = false;
    LogInfo("Advertise Server stopped");
}
