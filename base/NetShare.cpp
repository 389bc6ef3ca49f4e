#include "base/NetShare.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "platform/LinuxNetResources.h"

TNetShare::TNetShare()
    : m_owned(std::make_unique<plat::LinuxNetResources>([](const std::string& text) { LogErrorStr(text); })),
      m_resources(*m_owned) {}

TNetShare::TNetShare(plat::NetResources& resources) : m_resources(resources) {}

TNetShare::~TNetShare() { Remove(); }

bool TNetShare::CreateShare(const std::string& shareName, const std::string& folderPath, const std::string& remark) {
    if (m_shareCreated || m_connectionAdded) return false;
    m_shareCreated = false;
    const std::string folder = TrimTrailingSlashes(NativePath(folderPath));
    if (folder.empty()) return false;
    if (!IsExistingDirectory(folder) && !ForceDir(folder)) return false;
    m_name = shareName;
    uint32_t result = m_resources.AddShare(m_name, folder, remark);
    if (result == plat::kNetDuplicateShare) {
        // A share left by an earlier run is ours to take over, but it must
        // show this folder: students would otherwise see another one.
        const auto existing = m_resources.ShareFolder(m_name);
        if (existing && TrimTrailingSlashes(*existing) == folder) {
            result = plat::kNetSuccess;
        } else {
            const uint32_t removed = m_resources.DeleteShare(m_name);
            if (removed == plat::kNetSuccess || removed == plat::kNetNetNameNotFound)
                result = m_resources.AddShare(m_name, folder, remark);
        }
    }
    if (result != plat::kNetSuccess) return false;
    m_shareCreated = true;
    return true;
}

DWORD TNetShare::AddConnection(const std::string& remoteName, const std::string& userName,
                               const std::string& password) {
    if (m_shareCreated) return plat::kNetSuccess;
    // Reporting success for another remote name would leave the caller
    // believing in a connection that was never made.
    if (m_connectionAdded) return remoteName == m_name ? plat::kNetSuccess : plat::kNetAlreadyAssigned;
    m_name = remoteName;
    const uint32_t result = m_resources.AddConnection(remoteName, userName, password);
    m_connectionAdded = result == plat::kNetSuccess;
    return result;
}

bool TNetShare::Connect(const std::string& remoteName, const std::string& userName, const std::string& password) {
    return AddConnection(remoteName, userName, password) == plat::kNetSuccess && m_connectionAdded;
}

bool TNetShare::DeleteShare() {
    if (m_shareCreated) {
        const uint32_t result = m_resources.DeleteShare(m_name);
        // A share that someone else removed is gone as well; keeping it as
        // held would block every new share until the program restarts.
        m_shareCreated = result != plat::kNetSuccess && result != plat::kNetNetNameNotFound;
    }
    if (!m_shareCreated) m_name.clear();
    return !m_shareCreated;
}

bool TNetShare::CancelConnection() {
    if (!m_connectionAdded) return false;
    const uint32_t result = m_resources.CancelConnection(m_name, true);
    if (result == plat::kNetSuccess || result == plat::kNetNotConnected) {
        m_connectionAdded = false;
        m_name.clear();
    }
    return !m_connectionAdded;
}

bool TNetShare::Remove() {
    if (m_shareCreated) return DeleteShare();
    if (m_connectionAdded) return CancelConnection();
    m_name.clear();
    return true;
}
