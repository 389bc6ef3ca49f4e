/*
 * Owns the main window's computer chooser and log-in form. The chooser is a child of the owner
 * widget and is tracked through a QPointer, so its loss is noticed when the owner frees it first.
 */
#include "console/dialogs/ConsoleDialogs.h"

#include "base/Logger.h"
#include "console/dialogs/ChoosePcDialog.h"
#include "console/dialogs/LoginForm.h"
#include "console/startup/Splash.h"
#include "schooldata/DataModule.h"

// The folder lambda captures dataModule by reference, which relies on the data module outliving
// this object.
ConsoleDialogs::ConsoleDialogs(TglbDataModule& dataModule, QWidget* owner, std::unique_ptr<IFileDialogs> fileDialogs)
    : m_dataModule(dataModule),
      m_fileDialogs(std::move(fileDialogs)),
      // The chooser's list files start in the program's documents folder
      // until the teacher has chosen one.
      m_choosePc(new TfrmChoosePC(
          *m_fileDialogs, [&dataModule] { return dataModule.GetDocumentsVandelDir(); }, owner)),
      m_loginForm(std::make_unique<TLoginForm>()) {}

// When the owner has already freed the chooser, the QPointer yields null and the delete does
// nothing.
ConsoleDialogs::~ConsoleDialogs() { delete m_choosePc.data(); }

TfrmChoosePC* ConsoleDialogs::ChoosePC() const { return m_choosePc.data(); }

std::vector<std::string> ConsoleDialogs::ChooseComputers(const std::string& heading,
                                                         const std::vector<std::string>& computers) {
    if (m_choosePc.isNull()) {
        LogError("ChooseComputers: keine Computerauswahl vorhanden");
        return {};
    }
    std::vector<std::string> list = computers;
    m_choosePc->Choose(heading, list);
    return list;
}

bool ConsoleDialogs::AskLogin() {
    // The splash window and its progress callback are handed over so the log-in check can report
    // on the splash.
    return m_loginForm->Check(m_dataModule.LoginDone, m_dataModule.IsLoginRequired(), frmSplash, ShowSplashProgress);
}
