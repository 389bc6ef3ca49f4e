// The data module's defaults over the base library's processes and shares.
#include "schooldata/ExchangeShare.h"
#include "schooldata/ProgramStarter.h"

#include "base/Logger.h"

namespace {

// Every Start logs the program path and reports failure, and never starts a process.
class UnavailableStarter : public IProgramStarter {
public:
    bool Start(const std::string& path, const std::string&, bool) override {
        LogError("RunProgram( '%s') failed: no process starter\n", path.c_str());
        return false;
    }
};

// Creating and connecting always fail, while Remove reports success, since no share was ever made.
class UnavailableShare : public IExchangeShare {
public:
    bool CreateShare(const std::string&, const std::string&, const std::string&) override { return false; }
    bool Connect(const std::string&) override { return false; }
    bool Remove() override { return true; }
};

}  // namespace

// A single function-local instance is built on the first call and shared by every later caller.
IProgramStarter& DefaultProgramStarter() {
    static UnavailableStarter starter;
    return starter;
}

// Each call returns a new, separately owned object.
std::unique_ptr<IExchangeShare> MakeNetShare() { return std::make_unique<UnavailableShare>(); }
