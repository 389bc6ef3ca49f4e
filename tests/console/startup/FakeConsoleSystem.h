/*
 * FakeConsoleSystem implements IConsoleSystem from plain public fields that a test fills in before
 * the start-up runs. Registry reads look up a name in one of two maps and return the caller's
 * default when it is absent; writes and deletes change the vandel map, so later reads see them.
 * The mutex answers come from serverMutexFree and from a queue. Every method except
 * InvokedProgramName and ProgramIniPath appends one line to calls, so a test can compare the exact
 * order of the start-up's steps.
 */
#pragma once
// A scripted machine for the console's start-up decisions: records every
// call in order and answers from its fields.

#include "console/startup/ConsoleSystem.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace orvtest {

class FakeConsoleSystem : public IConsoleSystem {
public:
    // Read back with std::stoul, so a value that is not decimal text makes the read throw.
    std::map<std::string, std::string> mub;     // HKLM SOFTWARE\ORV\MUB, DWORDs as decimal text
    std::map<std::string, std::string> vandel;  // HKLM SOFTWARE\ORV\VANDEL
    bool serverMutexFree = true;
    // Each CreateCommonMutex takes one answer from the front. For example {false, true} gives
    // false, then true, and then true for every later call.
    std::deque<bool> commonMutexAnswers;  // empty: the mutex is free
    std::string invokedName = "OrvVandelL";
    std::string iniPath;
    std::vector<std::string> calls;

    uint32_t ReadMubDword(const std::string& name, uint32_t defaultValue) override {
        calls.push_back("ReadMubDword " + name);
        auto it = mub.find(name);
        return it == mub.end() ? defaultValue : static_cast<uint32_t>(std::stoul(it->second));
    }
    std::string ReadMubString(const std::string& name, const std::string& defaultValue) override {
        calls.push_back("ReadMubString " + name);
        auto it = mub.find(name);
        return it == mub.end() ? defaultValue : it->second;
    }
    int32_t RegReadVandelDword(const std::string& name, int32_t defaultValue) override {
        calls.push_back("RegReadVandelDword " + name);
        auto it = vandel.find(name);
        // Read with std::stoi, so negative decimal text such as "-1" reads back as -1.
        return it == vandel.end() ? defaultValue : std::stoi(it->second);
    }
    std::string RegReadVandelString(const std::string& name, const std::string& defaultValue) override {
        calls.push_back("RegReadVandelString " + name);
        auto it = vandel.find(name);
        return it == vandel.end() ? defaultValue : it->second;
    }
    bool RegWriteVandelDword(const std::string& name, int32_t value) override {
        calls.push_back("RegWriteVandelDword " + name + "=" + std::to_string(value));
        // The value is stored as decimal text, so a later RegReadVandelDword of the same name
        // returns exactly this value.
        vandel[name] = std::to_string(value);
        return true;
    }
    bool RegDeleteVandelValue(const std::string& name) override {
        calls.push_back("RegDeleteVandelValue " + name);
        // Erasing a name that is not present changes nothing, and the call still reports success.
        vandel.erase(name);
        return true;
    }
    bool CreateServerMutex() override {
        calls.push_back("CreateServerMutex");
        // The same answer is given on every call; the server mutex has no queue.
        return serverMutexFree;
    }
    bool CreateCommonMutex() override {
        calls.push_back("CreateCommonMutex");
        if (commonMutexAnswers.empty())
            return true;
        const bool answer = commonMutexAnswers.front();
        commonMutexAnswers.pop_front();
        return answer;
    }
    void CloseCommonMutex() override { calls.push_back("CloseCommonMutex"); }
    void TerminateProcessByName(const std::string& name, uint32_t waitMs) override {
        // Only records the name and the wait; no process is touched.
        calls.push_back("TerminateProcessByName " + name + " " + std::to_string(waitMs));
    }
    // Neither this method nor ProgramIniPath adds to calls, so they never appear in the recorded
    // order.
    std::string InvokedProgramName() override { return invokedName; }
    std::string ProgramIniPath() override { return iniPath; }
};

}  // namespace orvtest
