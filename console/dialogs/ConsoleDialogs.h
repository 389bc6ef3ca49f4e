#pragma once
// The main window's dialogs that the class session asks for: the computer
// chooser of a class with a dynamic computer choice, and the start-up log-in
// form. Made with the main window (the chooser's owner), before it is shown,
// because its first show asks for the log-in.
//
// Main thread only.

#include "ui/FileDialogs.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QWidget;
class TfrmChoosePC;
class TLoginForm;
class TglbDataModule;

class ConsoleDialogs {
public:
    // The chooser's list files are chosen with fileDialogs (Qt's own dialogs
    // in the program; a script in tests). The data module must outlive this
    // object.
    ConsoleDialogs(TglbDataModule& dataModule, QWidget* owner,
                   std::unique_ptr<IFileDialogs> fileDialogs = std::make_unique<QtFileDialogs>());
    ~ConsoleDialogs();
    ConsoleDialogs(const ConsoleDialogs&) = delete;
    ConsoleDialogs& operator=(const ConsoleDialogs&) = delete;

    // The teacher ticks computers of the list under the heading; empty when
    // none was chosen, or when the chooser has gone with its owner.
    std::vector<std::string> ChooseComputers(const std::string& heading, const std::vector<std::string>& computers);
    // The start-up password dialog, which always passes.
    bool AskLogin();

    // Null once the owner has freed it.
    TfrmChoosePC* ChoosePC() const;
    TLoginForm& LoginForm() const { return *m_loginForm; }
    IFileDialogs& FileDialogs() const { return *m_fileDialogs; }

private:
    TglbDataModule& m_dataModule;
    std::unique_ptr<IFileDialogs> m_fileDialogs;
    // A child of the owner, which frees it when it goes first.
    QPointer<TfrmChoosePC> m_choosePc;
    std::unique_ptr<TLoginForm> m_loginForm;
};
