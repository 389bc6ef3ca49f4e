#pragma once
// What the main window's class session needs from the rest of the console:
// the advertiser and its server, the distribution package, the data
// module's school and class, exchange folder and shortcuts, the room's
// computers, the configuration editor, the student list's clearing, the
// splash window and the compact mode's start. The main window calls each
// step through this interface, so that the order of a session's start and
// end can be tested with a recording fake; SessionServices is the console's
// own, over the console context. The views, the commands to the students
// and the window's dialogs have their own routes (ConsoleViews,
// IStudentCommands and IMainCommands, IMainView).
//
// Main thread only.

#include <string>
#include <vector>

class ConsoleContext;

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

    // The student list emptied (the session's end).
    virtual void ClearUserList() = 0;
    virtual bool SaveSystemConfig() = 0;

    // The splash window of the start-up goes.
    virtual void CloseSplash() = 0;
    // The room session of the compact mode, before its bar shows: false
    // ends the program.
    virtual bool StartKvMode() = 0;
};

// The console's services over the context's advertiser, student list and
// data module. Without an advertiser the start fails, so that no session is
// pretended.
class SessionServices : public ISessionServices {
public:
    // The context must outlive the services.
    explicit SessionServices(ConsoleContext& context) : m_context(context) {}

    bool IsAdvertising() override;
    bool StartService(const std::string& klasse, const std::string& raum, const std::vector<std::string>* chosenPcs,
                      bool dynamic) override;
    void StopService() override;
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
    void ClearUserList() override;
    bool SaveSystemConfig() override;
    void CloseSplash() override;
    bool StartKvMode() override;

private:
    ConsoleContext& m_context;
};
