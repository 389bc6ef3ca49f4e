// The class or room session: the search for a console that already serves
// it, the student server and the adverts that point the students to it.

#include "classroom/Advertiser.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/NetworkIdentity.h"
#include "schooldata/MessageBoxes.h"

#include <exception>

// The message names what the search found, so that a class found while the
// room is DEFAULT is never reported as the room.
std::string TglbAdvertiser::ConflictMessage(const AdvHit& hit, const std::string& klasse,
                                            const std::string& raum) const {
    switch (hit.reason) {
    case AdvConflict::Pc:
        return kPcInUseBegin + OwnNetworkIdentity().computerName + kPcInUseEnd;
    case AdvConflict::Raum:
        return kRaumOfferedBegin + raum + kOfferedEnd;
    case AdvConflict::Klasse:
        return kKlasseOfferedBegin + klasse + kOfferedEnd;
    }
    return {};
}

bool TglbAdvertiser::StartService(const std::string& klasse, const std::string& raum,
                                  const std::vector<std::string>& chosenPcs, bool selectionMode) {
    const std::string pcList = selectionMode ? MakeCommaText(chosenPcs) : std::string();
    const std::optional<AdvHit> hit = AdvSearch(klasse, raum);

    std::string message;
    bool conflict = false;
    {
        CAutoCritSec hold(&m_lock);
        if (hit) {
            message = ConflictMessage(*hit, klasse, raum);
            // Several consoles may serve one room, each for its chosen PCs.
            conflict = hit->reason == AdvConflict::Pc || !selectionMode;
            if (conflict)
                message += kContactUser + hit->advert.GetPc() + kContactUserName + hit->advert.GetUser();
        }
    }
    if (conflict) {
        ErrorBox(message, true);
        return false;
    }

    const int port = Settings().tcpPort;
    LogInfo("PTcpCtrlServerPort=%u", static_cast<unsigned>(port));
    if (!StartControlServer(port)) {
        std::string text = kServerFailedBegin;
        if (port != 0)
            text += kServerFailedPort + std::to_string(port);
        text += kServerFailedEnd;
        // Why, as the system says it (the port taken by another program...).
        if (m_serverError != 0)
            text += "\r\n" + Win32ErrorText(m_serverError);
        ErrorBox(text, true);
        return false;
    }
    LogInfo("ControlServer an Port %u gestartet.", static_cast<unsigned>(m_boundPort));
    const std::string text =
        std::string(selectionMode ? "Advertise SHARED " : "Advertise ") + "\"" + klasse + "\"/\"" + raum + "\" ";
    if (!StartAdvertise(klasse, raum, m_boundPort, pcList)) {
        const std::string reason = m_advertiseFailure;
        StopService();
        LogErrorStr(text + "konnte nicht gestartet werden.");
        // The students would never find the console: the teacher hears why
        // instead of finding the class choice again without a word.
        ErrorBox(kAdvertFailedBegin + reason, true);
        return false;
    }
    LogInfoStr(text + "gestartet");
    return true;
}

void TglbAdvertiser::StopService() {
    StopAdvertise();
    StopControlServer();
}

bool TglbAdvertiser::StartControlServer(int port) {
    StopControlServer();
    m_serverError = 0;
    LogInfo("ControlServer 1 port=%u", static_cast<unsigned>(port));
    if (port < 0 || port > 65535) {
        LogInfo("ControlServer listen failed.");
        return false;
    }
    try {
        CMainThreadInvoker& invoker = m_env.invoker ? *m_env.invoker : MainThreadInvoker();
        auto* server = new TKemTcpServer(static_cast<uint16_t>(port), invoker, m_env.handlerTable);
        if (m_env.changedHandler)
            server->SetChangedHandler(m_env.changedHandler);
        if (m_env.crowdingHandler)
            server->SetAddressCrowdingHandler(m_env.crowdingHandler);
        if (!server->ListenAny(TTcpServerThread::SystemBacklog())) {
            m_serverError = server->ListenError();
            LogInfo("ControlServer listen failed.");
            server->Stop();
            server->Release();
            return false;
        }
        m_boundPort = server->GetPort();
        m_controlServer = server;
        LogInfo("ControlServer (%u -> %u) started.", static_cast<unsigned>(port), static_cast<unsigned>(m_boundPort));
        return true;
    } catch (const std::exception&) {
        LogInfo("ControlServer failed by exception");
        return false;
    }
}

void TglbAdvertiser::StopControlServer() {
    TKemTcpServer* server = m_controlServer;
    m_controlServer = nullptr;
    m_boundPort = 0;
    if (!server)
        return;
    server->Stop();
    server->Release();
    LogInfo("ControlServer gestoppt.");
}
