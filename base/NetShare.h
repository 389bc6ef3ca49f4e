#pragma once
// At most one network resource that this program made: a share of a local
// folder (so the student PCs reach the class exchange folder) or a connection
// to another computer's share. Whatever it made it removes again, when asked
// or when it is destroyed. Main thread only.

#include "base/Win32Codes.h"
#include "platform/NetResources.h"

#include <memory>
#include <string>

class TNetShare {
public:
    // The system's shares and connections (Samba and GVFS).
    TNetShare();
    // Another implementation, borrowed for the object's lifetime (tests).
    explicit TNetShare(plat::NetResources& resources);
    virtual ~TNetShare();
    TNetShare(const TNetShare&) = delete;
    TNetShare& operator=(const TNetShare&) = delete;

    // Shares the folder (made with its parents when missing) under the name.
    // A share of that name that exists already is taken over when it shows
    // the same folder and pointed at this folder otherwise. False while
    // anything is held.
    bool CreateShare(const std::string& shareName, const std::string& folderPath, const std::string& remark);
    // The Win32 result. While a share is held: 0 without connecting; while a
    // connection is held: 0 for the same remote name, 85 for another.
    DWORD AddConnection(const std::string& remoteName, const std::string& userName, const std::string& password);
    // True when a connection to exactly this remote name is held afterwards.
    bool Connect(const std::string& remoteName, const std::string& userName, const std::string& password);
    // True when nothing is held afterwards.
    bool Remove();
    // A share that is gone already counts as deleted.
    bool DeleteShare();
    // False when no connection is held; else true when it is gone afterwards.
    bool CancelConnection();

    const std::string& Name() const { return m_name; }
    bool ShareCreated() const { return m_shareCreated; }
    bool ConnectionAdded() const { return m_connectionAdded; }

private:
    std::unique_ptr<plat::NetResources> m_owned;
    plat::NetResources& m_resources;
    std::string m_name;
    bool m_shareCreated = false;
    bool m_connectionAdded = false;
};
