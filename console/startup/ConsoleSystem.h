#pragma once
// What the console's start-up asks of the machine: registry values, the two
// machine-wide mutexes, the student program and the program's own names.
// The start-up decisions go through this interface only, so that tests can
// drive every order and every answer without touching the machine.

#include <cstdint>
#include <string>

class IConsoleSystem {
public:
    virtual ~IConsoleSystem() = default;

    // HKLM "SOFTWARE\ORV\MUB".
    virtual uint32_t ReadMubDword(const std::string& name, uint32_t defaultValue) = 0;
    virtual std::string ReadMubString(const std::string& name, const std::string& defaultValue) = 0;
    // HKLM "SOFTWARE\ORV\VANDEL".
    virtual int32_t RegReadVandelDword(const std::string& name, int32_t defaultValue) = 0;
    virtual std::string RegReadVandelString(const std::string& name, const std::string& defaultValue) = 0;
    virtual bool RegWriteVandelDword(const std::string& name, int32_t value) = 0;
    virtual bool RegDeleteVandelValue(const std::string& name) = 0;

    // The console's own mutex and the student program's (base/KemMutex.h).
    virtual bool CreateServerMutex() = 0;
    virtual bool CreateCommonMutex() = 0;
    virtual void CloseCommonMutex() = 0;
    // Asks the program to end, waits, then forces it.
    virtual void TerminateProcessByName(const std::string& name, uint32_t waitMs) = 0;

    // The name the program was started under, without its folder.
    virtual std::string InvokedProgramName() = 0;
    // The program INI file.
    virtual std::string ProgramIniPath() = 0;
};

// The machine itself.
class ConsoleSystem : public IConsoleSystem {
public:
    uint32_t ReadMubDword(const std::string& name, uint32_t defaultValue) override;
    std::string ReadMubString(const std::string& name, const std::string& defaultValue) override;
    int32_t RegReadVandelDword(const std::string& name, int32_t defaultValue) override;
    std::string RegReadVandelString(const std::string& name, const std::string& defaultValue) override;
    bool RegWriteVandelDword(const std::string& name, int32_t value) override;
    bool RegDeleteVandelValue(const std::string& name) override;
    bool CreateServerMutex() override;
    bool CreateCommonMutex() override;
    void CloseCommonMutex() override;
    void TerminateProcessByName(const std::string& name, uint32_t waitMs) override;
    std::string InvokedProgramName() override;
    std::string ProgramIniPath() override;
};
