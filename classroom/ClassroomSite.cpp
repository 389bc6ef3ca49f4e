#include "classroom/ClassroomSite.h"

#include "base/Paths.h"

#include <atomic>

namespace {

class DefaultSite : public IClassroomSite {
public:
    std::string LocalComputerName() override { return GetLocalComputerName(); }
    bool IsKvMode() override { return false; }
    bool GetRoomSelection() override { return false; }
    std::string GetComputerMac(const std::string&) override { return {}; }
    void SetComputerMac(const std::string&, const std::string&) override {}
};

std::atomic<IClassroomSite*> g_site{nullptr};

}  // namespace

IClassroomSite& ClassroomSite() {
    if (IClassroomSite* site = g_site.load()) return *site;
    static DefaultSite defaultSite;
    return defaultSite;
}

IClassroomSite* SetClassroomSite(IClassroomSite* site) { return g_site.exchange(site); }
