#pragma once
// What the main window's class session needs from the rest of the console:
// the advertiser and its server, the views, the distribution package, the
// data module's share and shortcuts, the commands to all students, the
// computer chooser and the configuration editor. The main window calls each
// step through this interface, so that the order of a session's start and
// end can be tested with a recording fake; SessionServices is the
// console's own, which calls the real parts.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

class ISessionServices {
public:
    virtual ~ISessionServices() = default;

    // The advertiser (glbAdvertiser): its advertising flag, and the start
    // and end of the server with its adverts. chosenPcs is null without a
    // dynamic choice.
    virtual bool IsAdvertising() = 0;
    virtual bool StartService(const std::string& klasse, const std::string& raum,
                              const std::vector<std::string>* chosenPcs, bool dynamic) = 0;
    virtual void StopService() = 0;

    // Screen broadcasts and the two views.
    virtual void StopScreenStreamsAll() = 0;
    virtual void CloseScreenView() = 0;
    virtual void CloseMosaic() = 0;

    // The temporary package of a distribution.
    virtual void DeleteDistributionPackage() = 0;

    // The data module: current school and class, exchange folder, shortcuts,
    // the room's computers and the configuration editor (which blocks until
    // the editor ends).
    virtual void SetSchoolName(const std::string& name) = 0;
    virtual void SetClassName(const std::string& name) = 0;
    virtual std::string GetSchoolName() = 0;
    virtual std::string GetClassName() = 0;
    virtual std::string GetNetShareDir() = 0;
    virtual bool CreateClassLinks(const std::string& folder) = 0;
    virtual void DeleteClassLinks() = 0;
    virtual void DeleteShareLinks() = 0;
    virtual std::vector<std::string> GetComputerNames() = 0;
    virtual void StartConfigProgram() = 0;

    // Commands to every student of the list.
    virtual void SetShareOpenAll(bool on) = 0;
    virtual void SetBlockAll(int type, bool on) = 0;
    virtual void DisconnectAllUsers() = 0;
    virtual void ClearUserList() = 0;

    virtual bool SaveSystemConfig() = 0;

    // The computer chooser: the teacher ticks computers of the list; empty
    // when none was chosen.
    virtual std::vector<std::string> ChooseComputers(const std::string& heading,
                                                     const std::vector<std::string>& computers) = 0;
    // The start-up password dialog (always passes) and the splash window.
    virtual bool AskLogin() = 0;
    virtual void CloseSplash() = 0;
    // The room session of the compact mode, before its bar shows: false
    // ends the program.
    virtual bool StartKvMode() = 0;
};

// The console's services over glbAdvertiser, glbKemUserList and the data
// module. A hook, when installed, replaces its step (tests; the views that
// are not part of the program yet). Without an advertiser the start fails,
// so that no session is pretended.
class SessionServices : public ISessionServices {
public:
    struct Hooks {
        std::function<bool()> isAdvertising;
        std::function<bool(const std::string&, const std::string&, const std::vector<std::string>*, bool)>
            startService;
        std::function<void()> stopService;
        std::function<void()> stopScreenStreamsAll;
        std::function<void()> closeScreenView;
        std::function<void()> closeMosaic;
        std::function<void()> deleteDistributionPackage;
        std::function<void(bool)> setShareOpenAll;
        std::function<void()> disconnectAllUsers;
        std::function<std::vector<std::string>(const std::string&, const std::vector<std::string>&)> chooseComputers;
        std::function<bool()> askLogin;
        std::function<void()> closeSplash;
        std::function<bool()> startKvMode;
        // The room dialog of the Kv start, at top, left.
        std::function<void(int top, int left)> showRoomConfig;
    };

    SessionServices() = default;
    explicit SessionServices(Hooks hooks) : m_hooks(std::move(hooks)) {}
    Hooks& hooks() { return m_hooks; }

    bool IsAdvertising() override;
    bool StartService(const std::string& klasse, const std::string& raum, const std::vector<std::string>* chosenPcs,
                      bool dynamic) override;
    void StopService() override;
    void StopScreenStreamsAll() override;
    void CloseScreenView() override;
    void CloseMosaic() override;
    void DeleteDistributionPackage() override;
    void SetSchoolName(const std::string& name) override;
    void SetClassName(const std::string& name) override;
    std::string GetSchoolName() override;
    std::string GetClassName() override;
    std::string GetNetShareDir() override;
    bool CreateClassLinks(const std::string& folder) override;
    void DeleteClassLinks() override;
    void DeleteShareLinks() override;
    std::vector<std::string> GetComputerNames() override;
    void StartConfigProgram() override;
    void SetShareOpenAll(bool on) override;
    void SetBlockAll(int type, bool on) override;
    void DisconnectAllUsers() override;
    void ClearUserList() override;
    bool SaveSystemConfig() override;
    std::vector<std::string> ChooseComputers(const std::string& heading,
                                             const std::vector<std::string>& computers) override;
    bool AskLogin() override;
    void CloseSplash() override;
    bool StartKvMode() override;

private:
    Hooks m_hooks;
    // Used only while no data module exists.
    std::string m_schoolName;
    std::string m_className;
};
