#pragma once
// The console's presence on the network and its class or room session: the
// advert socket, the advert timer, the adverts of other consoles, the
// console's own advert and the student server ("ControlServer"). Before a
// session starts it searches the network for a console that already serves
// this PC, the room or the class, and refuses to start when it finds one.
//
// Main thread only: datagrams arrive through the event loop, the timer is a
// main-thread timer, and the search reads the socket directly (it blocks the
// window for at most kSearchPasses x (200 + 50 x 10) ms plus the handling).
// Create it after the application object, whose event loop serves it.

#include "base/CritSec.h"
#include "base/PeerLog.h"
#include "base/SockAddr.h"
#include "classroom/AdvertConstants.h"
#include "classroom/AdvertSocket.h"
#include "classroom/KemAdvertiser.h"
#include "classroom/ListChange.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainThreadInvoker;
class QSocketNotifier;
class QTimer;
class TKemCmdHandler;
class TKemTcpServer;

// The settings of the system configuration that the adverts use. Ports
// outside 0..65535 are read as 0.
struct AdvertSettings {
    std::string target = kLimitedBroadcast;
    int advertPort = kDefaultAdvertisePort;
    int timeoutMs = kDefaultAdvertiseTimeoutMs;
    int tcpPort = kDefaultTcpCtrlServerPort;
};

// From the system configuration's Config element.
AdvertSettings ReadAdvertSettings();
// The directed broadcast address of every IPv4 address of every interface
// but loopback, dotted.
std::vector<std::string> LocalSubnetBroadcasts();

// What the advertiser takes from its surroundings; every empty member means
// the program's own.
struct AdvertiserEnvironment {
    std::function<AdvertSettings()> settings;
    std::function<std::vector<std::string>()> subnetBroadcasts;
    // Sees every datagram before it is sent; false keeps it from going out
    // (tests that must not reach a real network).
    std::function<bool(const std::string& address, uint16_t port, const std::string& text)> sendTap;
    // The adverts start only once the shared data module exists.
    std::function<bool()> dataModuleReady;
    // The ControlServer's main-thread invoker, handler table and change
    // notice (the main form's list refresh).
    CMainThreadInvoker* invoker = nullptr;
    TKemCmdHandler* handlerTable = nullptr;
    std::function<void(const TListChange&)> changedHandler;
    // Tells the teacher, on the main thread, of an address whose connections
    // the ControlServer refuses (crowded true), and that it gets in again.
    std::function<void(const std::string& address, bool crowded)> crowdingHandler;
    // The monotonic clock that ages other consoles' adverts.
    AdvClock clock;
    // Turns a host name in AdvertiseIP into an address (0: unknown); the
    // system's resolver when empty.
    HostResolver resolve = nullptr;
};

// Why the search found another console.
enum class AdvConflict { Pc, Raum, Klasse };

struct AdvHit {
    TKemAdvertiser advert;
    AdvConflict reason = AdvConflict::Pc;
};

class TglbAdvertiser;
// The one instance while it lives.
extern TglbAdvertiser* glbAdvertiser;

class TglbAdvertiser {
public:
    // Binds the advert port and asks every console for its advert.
    explicit TglbAdvertiser(AdvertiserEnvironment environment = {});
    // Withdraws the advert and stops the ControlServer.
    ~TglbAdvertiser();
    TglbAdvertiser(const TglbAdvertiser&) = delete;
    TglbAdvertiser& operator=(const TglbAdvertiser&) = delete;

    // The session: the search, the ControlServer and the adverts. A conflict
    // or a server that does not start is shown to the teacher; false then.
    bool StartService(const std::string& klasse, const std::string& raum, const std::vector<std::string>& chosenPcs,
                      bool selectionMode);
    void StopService();

    bool Init();
    bool EnsureInit();
    void Done();

    bool StartAdvertise(const std::string& klasse, const std::string& raum, int tcpPort, const std::string& pcList);
    // Why the last StartAdvertise failed, for the teacher.
    const std::string& AdvertiseFailure() const { return m_advertiseFailure; }
    void StopAdvertise();
    bool StartControlServer(int port);
    void StopControlServer();

    std::optional<AdvHit> AdvFind(const std::string& klasse, const std::string& raum) const;
    std::optional<AdvHit> AdvSearch(const std::string& klasse, const std::string& raum);

    // One datagram as it arrived.
    void HandleAdvert(const std::string& senderIp, uint16_t senderPort, std::string_view bytes);
    // The timer's event: sends the own advert and arms the timer again.
    void AdvSendTimerTimer();
    bool SendTo(const std::string& address, uint16_t port, const std::string& text);
    void Broadcast(const std::string& text);
    void SendGet();

    bool IsInitialised() const { return m_initialised; }
    // Why the adverts could not start, for the teacher; empty when they did.
    const std::string& InitFailure() const { return m_initFailure; }
    bool IsAdvertising() const { return m_advertising; }
    // The running ControlServer, null outside a session.
    TKemTcpServer* ControlServer() const { return m_controlServer; }
    uint16_t BoundPort() const { return m_boundPort; }
    uint16_t AdvertPort() const { return m_advertPort; }
    const std::string& Target() const { return m_target; }
    int Interval() const { return m_interval; }
    bool IsTimerActive() const;
    int TimerInterval() const;
    const TKemAdvList& Peers() const { return m_peers; }
    const TKemAdvertiser& OwnAdvert() const { return m_own; }

private:
    AdvertSettings Settings() const;
    bool ResolveTarget(const std::string& configured);
    void Activate();
    void Deactivate();
    void ReadPending();
    bool IsOwnDatagram(const std::string& senderIp, uint16_t senderPort) const;
    void AnswerFind();
    // Sends the own advert in answer to a question, unless one went out
    // within kAdvertAnswerSpacingMs.
    void AnswerNow();
    std::string ConflictMessage(const AdvHit& hit, const std::string& klasse, const std::string& raum) const;
    // One datagram of another, its log lines rationed by its sender.
    void HandleOthersAdvert(const std::string& senderIp, uint16_t senderPort, std::string_view bytes);
    // Arms the sum of the advert lines dropped, a second after the last.
    void NoteAdvertLinesDropped();
    void SumAdvertLines();
    static void LogAdvert(const char* prefix, const TKemAdvertiser& advert);
    void LogSearch(const std::string& klasse, const std::string& raum) const;

    AdvertiserEnvironment m_env;
    int m_interval = kDefaultAdvertiseTimeoutMs;
    TKemTcpServer* m_controlServer = nullptr;  // one reference, owned
    TKemAdvList m_peers;
    TKemAdvertiser m_received;
    TKemAdvertiser m_own;
    bool m_initialised = false;
    std::string m_initFailure;
    std::string m_advertiseFailure;
    int m_serverError = 0;  // why the last StartControlServer failed
    std::string m_target;
    uint16_t m_advertPort = 0;
    uint16_t m_boundPort = 0;
    // Held by StartService while it reads the peers for its message.
    CCritSec1 m_lock;
    bool m_advertising = false;

    std::optional<std::chrono::steady_clock::time_point> m_lastAnswer;

    CAdvertSocket m_socket;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_timer;

    // Anybody can send adverts, as many as he likes: their lines are
    // rationed by sender, and what is dropped is summed up.
    std::shared_ptr<CLogRation> m_advertLines =
        std::make_shared<CLogRation>(kAdvertLinesBurst, kAdvertLinesPerSecond);
    CSenderRations m_advertSenders{m_advertLines};
    uint64_t m_advertLinesSummed = 0;
    std::chrono::steady_clock::time_point m_advertLinesSumAt{};
    std::unique_ptr<QTimer> m_advertLinesTimer;
};
