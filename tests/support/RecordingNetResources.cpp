#include "tests/support/RecordingNetResources.h"

namespace orvtest {

uint32_t RecordingNetResources::Next(std::deque<uint32_t>& results) {
    if (results.empty()) return plat::kNetSuccess;
    const uint32_t result = results.front();
    results.pop_front();
    return result;
}

uint32_t RecordingNetResources::AddShare(const std::string& name, const std::string& folder,
                                         const std::string& remark) {
    calls.push_back("AddShare " + name + "|" + folder + "|" + remark);
    return Next(addShare);
}

uint32_t RecordingNetResources::DeleteShare(const std::string& name) {
    calls.push_back("DeleteShare " + name);
    return Next(deleteShare);
}

std::optional<std::string> RecordingNetResources::ShareFolder(const std::string& name) {
    calls.push_back("ShareFolder " + name);
    const auto it = folders.find(name);
    if (it == folders.end()) return std::nullopt;
    return it->second;
}

uint32_t RecordingNetResources::AddConnection(const std::string& remote, const std::string& user,
                                              const std::string& password) {
    calls.push_back("AddConnection " + remote + "|" + user + "|" + password);
    return Next(addConnection);
}

uint32_t RecordingNetResources::CancelConnection(const std::string& remote, bool force) {
    calls.push_back("CancelConnection " + remote + "|" + (force ? "force" : "keep"));
    return Next(cancelConnection);
}

}  // namespace orvtest
