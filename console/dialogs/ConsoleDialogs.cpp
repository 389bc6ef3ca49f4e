#include "console/dialogs/ConsoleDialogs.h"

#include "base/Logger.h"
#include "console/dialogs/ChoosePcDialog.h"
#include "console/dialogs/KvRoomConfigDialog.h"
#include "console/dialogs/LoginForm.h"
#include "console/startup/Splash.h"
#include "schooldata/DataModule.h"

namespace {

// The chooser's list files start in the program's documents folder until
// the teacher has chosen one.
std::string DefaultListFolder() {
    return glbDataModule != nullptr ? glbDataModule->GetDocumentsVandelDir() : std::string();
}

}  // namespace

ConsoleDialogs::ConsoleDialogs(SessionServices& services, QWidget* owner,
                                 std::unique_ptr<IFileDialogs> fileDialogs)
    : m_services(services),
      m_fileDialogs(std::move(fileDialogs)),
      m_choosePc(new TfrmChoosePC(*m_fileDialogs, DefaultListFolder, owner)),
      m_loginForm(std::make_unique<TLoginForm>()) {
    SessionServices::Hooks& hooks = m_services.hooks();
    hooks.chooseComputers = [this](const std::string& heading, const std::vector<std::string>& computers) {
        return ChooseComputers(heading, computers);
    };
    hooks.askLogin = [this] { return AskLogin(); };
    hooks.showRoomConfig = [this, owner](int top, int left) {
        ShowRoomConfigDialog(*m_fileDialogs, owner, top, left);
    };
}

ConsoleDialogs::~ConsoleDialogs() {
    SessionServices::Hooks& hooks = m_services.hooks();
    hooks.chooseComputers = nullptr;
    hooks.askLogin = nullptr;
    hooks.showRoomConfig = nullptr;
    delete m_choosePc.data();
}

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
    // Without the data module nothing can require a log-in.
    if (glbDataModule == nullptr) return true;
    return m_loginForm->Check(glbDataModule->LoginDone, glbDataModule->IsLoginRequired(), frmSplash,
                              ShowSplashProgress);
}
