/*
 * Provides the classroom site in use: the one stored by SetClassroomSite when there is one, else a
 * function-local default that forwards to the global data module and the room configuration. The
 * pointer is atomic, so installing and reading it take no lock.
 */
#include "classroom/ClassroomSite.h"

#include "base/LockDiscipline.h"
#include "base/Paths.h"
#include "schooldata/DataModule.h"
#include "schooldata/RoomComputers.h"

#include <atomic>

namespace {

// The console's own: the shared data module and the current room of the
// system configuration, which guard themselves with the document's lock.
class DataModuleSite : public IClassroomSite {
public:
    std::string LocalComputerName() override { return GetLocalComputerName(); }
    // Without a data module the mode counts as not KV, a MAC read gives an empty text and a MAC
    // write is dropped.
    bool IsKvMode() override { return glbDataModule != nullptr && glbDataModule->IsKvMode(); }
    bool GetRoomSelection() override { return ::GetRoomSelection(""); }
    std::string GetComputerMac(const std::string& pc) override {
        std::string mac;
        if (glbDataModule) glbDataModule->GetComputerMac(pc, mac);
        return mac;
    }
    void SetComputerMac(const std::string& pc, const std::string& macText) override {
        if (glbDataModule) glbDataModule->SetComputerMac(pc, macText);
    }
};

std::atomic<IClassroomSite*> g_site{nullptr};

}  // namespace

IClassroomSite& ClassroomSite() {
    // Hands the lock checker this call's name; the site is to be reached with no lock held, as the
    // default works under the document's lock.
    lockcheck::Unlocked("a call to the classroom site");
    if (IClassroomSite* site = g_site.load()) return *site;
    static DataModuleSite defaultSite;
    return defaultSite;
}

// The previous site comes back so that a test can put it in place again.
IClassroomSite* SetClassroomSite(IClassroomSite* site) { return g_site.exchange(site); }
