#pragma once
// The class options dialog "Einstellungen der aktuellen Klasse"
// (TOptionsForm): which locks are set for every student who logs on, whether
// they are set automatically, whether students log on with their names, and
// the class's WebWeaver and TIME for kids settings. Only the first page is
// shown; the TIME for kids and WebWeaver pages exist hidden and their values
// pass through every save unchanged.
//
// "Ok" saves and closes, "Übernehmen" saves, "Abbrechen" closes without
// writing anything, "Hilfe" opens the help. A save that fails says so.
//
// Main thread only.

#include "console/options/OptionsModel.h"
#include "console/webweaver/StoreChoosers.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TOptionsForm : public QDialog {
public:
    inline static constexpr int kSettingsPage = 0;
    inline static constexpr int kTfKPage = 1;
    inline static constexpr int kWebWeaverPage = 2;

    // client and choosers serve the choice of the class's WebWeaver folder
    // and must outlive the dialog.
    TOptionsForm(IStoreClient& client, IStoreChoosers& choosers, QWidget* owner = nullptr);

    // The main window's help command; without it the help file is opened.
    void SetHelp(std::function<void()> help) { m_help = std::move(help); }

    void FormShow();
    void btnSaveClick();
    void btnOkClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnSelectDirClick();

    // The page control (review screenshots show its hidden pages).
    QTabWidget* PageControl() const { return m_pages; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildSettingsPage();
    QWidget* BuildTfkPage();
    QWidget* BuildWebWeaverPage();
    // The values of the bound controls, found by their names.
    void Show(const OptionValues& values);
    OptionValues Shown() const;

    IStoreClient& m_client;
    IStoreChoosers& m_choosers;
    std::function<void()> m_help;

    QTabWidget* m_pages = nullptr;
    QCheckBox* cbUseProtect = nullptr;
    QCheckBox* cbAutoAskName = nullptr;
    std::array<QCheckBox*, 6> m_lockBoxes{};  // cbPC ... cbInet
    QCheckBox* cbUseTfK = nullptr;
    QLineEdit* edTfkServer = nullptr;
    QCheckBox* cbUseWebWeaver = nullptr;
    QLineEdit* edWebWeaverSrv = nullptr;
    QLineEdit* edWebWeaverUser = nullptr;
    QLineEdit* edWebWeaverDir = nullptr;
    QPushButton* btnSelectDir = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
};
