#pragma once
// Network resources that do nothing but record each call and answer with
// scripted results (0 when nothing is scripted), for tests of the callers.

#include "platform/NetResources.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvtest {

class RecordingNetResources : public plat::NetResources {
public:
    // Every call as one line: "AddShare name|folder|remark", "DeleteShare name",
    // "ShareFolder name", "AddConnection remote|user|password",
    // "CancelConnection remote|force".
    std::vector<std::string> calls;
    // Results for the next calls of each operation, first in first out.
    std::deque<uint32_t> addShare, deleteShare, addConnection, cancelConnection;
    // The folders ShareFolder reports, by share name.
    std::map<std::string, std::string> folders;

    uint32_t AddShare(const std::string& name, const std::string& folder, const std::string& remark) override;
    uint32_t DeleteShare(const std::string& name) override;
    std::optional<std::string> ShareFolder(const std::string& name) override;
    uint32_t AddConnection(const std::string& remote, const std::string& user, const std::string& password) override;
    uint32_t CancelConnection(const std::string& remote, bool force) override;

private:
    static uint32_t Next(std::deque<uint32_t>& results);
};

}  // namespace orvtest
