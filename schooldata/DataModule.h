#pragma once
// The shared data module: the first object each program makes and the last
// it destroys. It records the program's version, runs the program's start-up
// hook, and between the two holds the state and services both programs
// share: the current school and class, the user's folders, the exchange
// folder with its network share and desktop shortcuts, the shortcuts to the
// current class folder, the room computers and the start of the
// configuration editor.
//
// Shortcuts are freedesktop link files (ShellLink.h): "OrvVandelTausch.desktop"
// and "OrvVandel-Klasse.desktop" in the XDG desktop and documents folders.
//
// Threads: the module's own state belongs to the main thread. The room and
// MAC accessors and IsKvMode are also called from the console's server
// thread; they hold the system configuration's lock (RoomComputers.h).

#include "base/NetShare.h"
#include "schooldata/RoomComputers.h"
#include "schooldata/ShellLink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kExchangeShareName = "OrvVandelTausch";
inline constexpr const char* kExchangeFolderName = "OrvVandelTausch";
inline constexpr const char* kExchangeRemark = "Schüler Tauschverzeichnis";
inline constexpr const char* kExchangeLinkFile = "OrvVandelTausch.lnk";
inline constexpr const char* kExchangeIconFile = "OrvVandelTausch.ico";
inline constexpr const char* kClassLinkFile = "OrvVandel-Klasse.lnk";
inline constexpr const char* kClassIconFile = "OrvVandelKlasse.ico";
inline constexpr const char* kClassLinkDescription = "Aktuelles Klassenverzeichnis";
// What the Windows shortcuts started; the link files open the folder instead.
inline constexpr const char* kExplorerTarget = "%windir%\\explorer.exe";
inline constexpr const char* kDocumentsVandelFolder = "ORV/Vandel2019";
inline constexpr const char* kConfigProgramNotFoundBegin = "Die Konfiguration:\r\n'";
inline constexpr const char* kConfigProgramNotFoundEnd = "'\r\nkonnte nicht gefunden werden.";
// Error icon, system-modal, set-foreground.
inline constexpr unsigned kConfigProgramNotFoundFlags = 0x11010;

// The program's hooks: start-up (InitServer, InitConfig) and clean-up
// (DoneServer, ExitConfig). Either may be empty. kvMode says that the
// program runs in the console's compact Kv mode, which the console decides
// before it makes the module.
struct DataModuleHooks {
    std::function<void()> startUp;
    std::function<void()> cleanUp;
    bool kvMode = false;
};

class TglbDataModule;
// The one instance while it lives; set by the constructor, cleared by the
// destructor.
extern TglbDataModule* glbDataModule;

// Every run of two backslashes replaced by one until none is left; a text
// that began with two backslashes (a share path) keeps that pair.
std::string NormalizeBackslashes(const std::string& text);

// The program folder + fileName when that file exists, else the program path
// with ".ico" when that exists, else the program path itself.
std::string FindIconFile(const std::string& fileName);

class TglbDataModule {
public:
    // Records the program's version, then runs the start-up hook; an
    // exception from the hook leaves the constructor (nothing is held yet).
    // The share uses the system's shares and connections, or resources that
    // the caller lends for the module's lifetime (tests).
    explicit TglbDataModule(DataModuleHooks hooks = {}, plat::NetResources* resources = nullptr);
    // Runs DataModuleDestroy when it has not run; the share then removes
    // whatever it still holds.
    ~TglbDataModule();
    TglbDataModule(const TglbDataModule&) = delete;
    TglbDataModule& operator=(const TglbDataModule&) = delete;

    // The destroy handler: both shortcut families removed, the share removed,
    // the clean-up hook run and the per-program settings saved. Errors are
    // logged and swallowed. Runs once.
    void DataModuleDestroy();

    bool IsKvMode() const;
    // Always false: no log-on form is shown.
    bool IsLoginRequired() const { return false; }

    // Folders, without a trailing "/".
    std::string GetMyDocumentsDir() const;
    std::string GetDesktopDir() const;
    std::string GetDocumentsVandelDir() const;
    // The exchange folder, made shared for everyone; "" when none can be made.
    std::string GetNetShareDir() const;

    // Exchange share and its shortcuts.
    bool CreateNetShare(const std::string& shareName, const std::string& folder);
    bool ConnectNetShare(const std::string& networkPath, const std::string& linkFileName);
    void DeleteShareLinks();
    // The current-class shortcuts in the documents folder and on the desktop.
    bool CreateClassLinks(const std::string& folder);
    void DeleteClassLinks();

    // Room computers of the current room in the system configuration.
    bool AddComputer(const std::string& computerName, const std::string& macText, bool save);
    void DeleteComputer(const std::string& computerName);
    bool GetComputerName(int index, std::string& name) const;
    // Appends the names; returns the list's size afterwards.
    int GetComputerNames(std::vector<std::string>& names) const;
    bool SetComputerMac(const std::string& computerName, const std::string& macText);
    bool GetComputerMac(const std::string& computerName, std::string& macText) const;

    // Starts the configuration editor for the data folder and waits for it.
    void StartConfigProgram();

    // Single keys of the per-program settings.
    bool GetUseWebWeaver() const;
    std::string GetWebWeaverServer() const;
    void SetWebWeaverServer(const std::string& value);
    std::string GetWebWeaverUser() const;
    void SetWebWeaverUser(const std::string& value);
    bool GetUseTfK() const;
    std::string GetTfKServer() const;
    void SetTfKServer(const std::string& value);

    // The link files written, "" when none (tests and the share notice).
    const ShellLink& NetShareLink() const { return lnkNetShare; }
    const ShellLink& NetShareLink2() const { return lnkNetShare2; }
    const ShellLink& ClassLink() const { return lnkAktuellClass; }
    const ShellLink& ClassLink2() const { return lnkAktuellClass2; }

    bool LoginDone = false;
    std::string CurrentSchool;
    std::string CurrentClass;

private:
    void BuildLink(ShellLink& link, const std::string& iconFile, const std::string& arguments,
                   const std::string& description, const std::string& folder, const std::string& fileName);

    DataModuleHooks m_Hooks;
    std::unique_ptr<TNetShare> m_NetShare;
    ShellLink lnkNetShare;
    ShellLink lnkNetShare2;
    ShellLink lnkAktuellClass;
    ShellLink lnkAktuellClass2;
    bool m_Destroyed = false;
};
