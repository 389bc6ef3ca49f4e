#pragma once
// Store choosers for tests: answer from a script and record what was asked.

#include "console/webweaver/StoreChoosers.h"

#include <optional>
#include <string>
#include <vector>

namespace orvtest {

class ScriptedStoreChoosers : public IStoreChoosers {
public:
    std::vector<std::string> ChooseFiles(QWidget*, IStoreSession& session, const std::string& title) override {
        asked.push_back("files " + title + " @" + session.Address());
        return files;
    }
    std::optional<std::string> ChooseFolder(QWidget*, IStoreSession& session, const std::string& start) override {
        asked.push_back("folder " + start + " @" + session.Address());
        return folder;
    }

    std::vector<std::string> files;
    std::optional<std::string> folder;
    std::vector<std::string> asked;
};

}  // namespace orvtest
