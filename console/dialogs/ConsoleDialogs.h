#pragma once
// The console's dialogs that the session services ask for: the computer
// chooser of a class with a dynamic computer choice, and the start-up log-in
// form. Made at start-up once the main window (the chooser's owner) exists
// and before it is shown, because its first show asks for the log-in. The
// hooks are installed into the services here and removed again when this
// object goes, so that no hook outlives its dialog.
//
// Main thread only.

#include "console/session/SessionServices.h"
#include "ui/FileDialogs.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QWidget;
class TfrmChoosePC;
class TLoginForm;

class ConsoleDialogs {
public:
    // The chooser's list files are chosen with fileDialogs (Qt's own dialogs
    // in the program; a script in tests).
    ConsoleDialogs(SessionServices& services, QWidget* owner,
                    std::unique_ptr<IFileDialogs> fileDialogs = std::make_unique<QtFileDialogs>());
    ~ConsoleDialogs();
    ConsoleDialogs(const ConsoleDialogs&) = delete;
    ConsoleDialogs& operator=(const ConsoleDialogs&) = delete;

    // Null once the owner has freed it.
    TfrmChoosePC* ChoosePC() const;
    TLoginForm& LoginForm() const { return *m_loginForm; }
    IFileDialogs& FileDialogs() const { return *m_fileDialogs; }

private:
    std::vector<std::string> ChooseComputers(const std::string& heading, const std::vector<std::string>& computers);
    bool AskLogin();

    SessionServices& m_services;
    std::unique_ptr<IFileDialogs> m_fileDialogs;
    // A child of the owner, which frees it when it goes first.
    QPointer<TfrmChoosePC> m_choosePc;
    std::unique_ptr<TLoginForm> m_loginForm;
};
