// The class options dialog through its real window, offscreen, over a real
// school file and settings: what it shows, what "Übernehmen", "Ok" and
// "Abbrechen" leave on disk, a save that fails, the choice of the class's
// store folder, and screenshots for review.
#include "console/options/OptionsForm.h"

#include "console/files/SelectDirDialog.h"
#include "console/mainwindow/MainCommands.h"
#include "console/webweaver/QtStoreChoosers.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/XmlTools.h"
#include "tests/console/mainwindow/MainCommandsFakes.h"
#include "tests/console/webweaver/ModalDriver.h"
#include "tests/console/webweaver/ScriptedStoreChoosers.h"
#include "tests/support/FakeStore.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/Screenshots.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <iterator>

// LeakSanitizer reads this hook for its default suppressions: leaks reported inside
// libfontconfig.so are left out, so font data kept by that library while the window is drawn does
// not fail the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Parallel to kLockKeys: the box at index i edits the class element at the same index, and the
// tests walk both arrays with one index, so order and count must match.
const char* const kLockBoxes[] = {"cbPC", "cbPrinter", "cbSound", "cbCD", "cbUSB", "cbInet"};
const char* const kLockKeys[] = {"PcProtect", "PrinterProtect", "SoundProtect", "CDRomProtect", "USBProtect",
                                 "InetProtect"};

// Reads the whole file in binary mode, so "\r\n" line ends and every other byte take part in the
// comparisons; a file that cannot be opened reads as an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test calls Open first, then drives form_ only through its children found by object name,
// and checks the result through fresh reads of the files on disk.
class OptionsFormTest : public orvtest::MainCommandsFixture {
protected:
    // The class 5a of the school Gym with these elements, the school with
    // its own, the system configuration with its own; opened as a session does.
    void Open(const std::string& classXml, const std::string& schoolXml = "", const std::string& systemXml = "") {
        // The returned path of the school file is kept so that tests can compare its bytes or put
        // a folder in its place.
        schoolFile_ = AddSchool("s", "Gym", {{"5a", {}, classXml}}, schoolXml);
        StartWith("", systemXml);
        // The form is built only after the school and the class are selected; a failed assertion
        // returns from Open before form_ exists.
        ASSERT_TRUE(glbKemXml->GetSchule("Gym"));
        ASSERT_TRUE(glbKemXml->SelectKlasse("5a"));
        form_ = std::make_unique<TOptionsForm>(store_, choosers_);
    }

    template <typename T>
    T* Child(const char* name) const {
        // Looks children up by object name; a missing name is reported with that name as the
        // failure message.
        T* child = form_->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    bool Ticked(const char* name) const { return Child<QCheckBox>(name)->isChecked(); }
    void Click(const char* name) const { Child<QPushButton>(name)->click(); }
    std::string Text(const char* name) const { return Child<QLineEdit>(name)->text().toStdString(); }
    // setText sets the field at once, without key events, as if the text had been typed.
    void Type(const char* name, const std::string& text) const {
        Child<QLineEdit>(name)->setText(QString::fromStdString(text));
    }

    // The class 5a as a fresh program would read it from disk.
    struct OnDisk {
        TKemXml xml;
        IXMLNode klasse;
    };
    // A new TKemXml reads the files as saved, so the checks see what reached the disk and not the
    // state held in glbKemXml.
    std::unique_ptr<OnDisk> ReadBack() const {
        auto disk = std::make_unique<OnDisk>();
        EXPECT_TRUE(disk->xml.GetSchule("Gym") && disk->xml.SelectKlasse("5a"));
        disk->klasse = disk->xml.CurrentKlasse();
        return disk;
    }

    // Joins each shown box as "caption: text", for example "Fehler: Die Einstellungen konnten
    // nicht gespeichert werden.", so a whole list can be compared at once.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes().Shown()) texts.push_back(box.caption + ": " + box.text);
        return texts;
    }

    // Declared first, so member order initialises it before store_, choosers_ and form_.
    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    orvtest::FakeStore store_;
    orvtest::ScriptedStoreChoosers choosers_;
    std::string schoolFile_;
    // Declared last, so it is destroyed first, before the store and the choosers it was built
    // with.
    std::unique_ptr<TOptionsForm> form_;
};

TEST_F(OptionsFormTest, ClassWithoutLockElementsShowsTheSystemDefaultsOnTheOnlyVisiblePage) {
    // AutoAskName comes from the program's settings file, not from the class, and shows as ticked.
    WriteSettings("<AutoAskName>1</AutoAskName>");
    Open("", "", "<SoundProtect>1</SoundProtect><USBProtect>ja</USBProtect>");
    form_->show();
    EXPECT_EQ(form_->windowTitle(), "Einstellungen der aktuellen Klasse");
    QTabWidget* pages = form_->PageControl();
    // Three pages exist, but only the first is shown to the user; the other two stay hidden.
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "Einstellung");
    EXPECT_EQ(pages->tabText(1), "TIME for kids");
    EXPECT_EQ(pages->tabText(2), "WebWeaver");
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
    // Worked through: the class has no lock elements, the system gives SoundProtect "1" and
    // USBProtect "ja", so only indices 2 (cbSound) and 4 (cbUSB) are ticked; "ja" counts as set.
    const bool expected[] = {false, false, true, false, true, false};
    for (size_t i = 0; i < std::size(kLockBoxes); ++i) EXPECT_EQ(Ticked(kLockBoxes[i]), expected[i]) << kLockBoxes[i];
    // The trailing space belongs to the expected caption.
    EXPECT_EQ(Child<QCheckBox>("cbCD")->text(), "CD/Disketten Laufwerk ");
    EXPECT_EQ(Child<QCheckBox>("cbUSB")->text(), "USB-Geräte");
    EXPECT_FALSE(Ticked("cbUseProtect"));
    EXPECT_TRUE(Ticked("cbAutoAskName"));
    EXPECT_EQ(Child<QCheckBox>("cbUseProtect")->text(), "Sperren nach der Anmeldung automatisch setzen");
    EXPECT_EQ(Child<QCheckBox>("cbAutoAskName")->text(), "mit Namen Anmelden");
    const std::pair<const char*, const char*> buttons[] = {
        {"btnOk", "Ok"}, {"btnSave", "Übernehmen"}, {"btnCancel", "Abbrechen"}, {"btnHelp", "Hilfe"}};
    for (const auto& [name, text] : buttons) EXPECT_EQ(Child<QPushButton>(name)->text(), QString::fromUtf8(text));
    form_->hide();
}

TEST_F(OptionsFormTest, SaveWritesEveryValueOfEveryPageAsTheClassesOwn) {
    // The class has its own printer lock, the school gives the WebWeaver server, the user and
    // UseTfK, and the system gives only PcProtect.
    Open("            <PrinterProtect>1</PrinterProtect>\r\n",
         "        <Config><WebWeaver><Server>ww.schule.de</Server><User>lehrer</User></WebWeaver>"
         "<UseTfK>1</UseTfK></Config>\r\n",
         "<PcProtect>1</PcProtect>");
    form_->show();
    EXPECT_EQ(Text("edWebWeaverSrv"), "ww.schule.de");
    Child<QCheckBox>("cbInet")->setChecked(true);
    Child<QCheckBox>("cbUseProtect")->setChecked(true);
    // Leading and trailing spaces are trimmed on save, as the expected "Filter.Schule.de" and
    // "Kurse\\5a" below show.
    Type("edTfkServer", "  Filter.Schule.de  ");
    Type("edWebWeaverDir", " Kurse\\5a ");
    Click("btnSave");
    // "Übernehmen" saves but keeps the dialog open and shows no box.
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(boxes().Shown().empty());

    auto disk = ReadBack();
    // All six lock elements are written to the class, including PcProtect, which was shown only as
    // the system default, and those left unticked.
    const bool locks[] = {true, true, false, false, false, true};
    for (size_t i = 0; i < std::size(kLockKeys); ++i) {
        EXPECT_TRUE(XmlPathExists(disk->klasse, kLockKeys[i])) << kLockKeys[i];
        EXPECT_EQ(XmlReadBool(disk->klasse, kLockKeys[i], !locks[i]), locks[i]) << kLockKeys[i];
    }
    EXPECT_EQ(XmlReadString(disk->klasse, "UseProtect", "-"), "1");
    // AutoAskName was never set anywhere, so it is written as "0".
    EXPECT_EQ(XmlReadString(disk->klasse, "AutoAskName", "-"), "0");
    EXPECT_EQ(XmlReadString(disk->klasse, "Config/UseWebWeaver", "-"), "0");
    // Server and user taken over from the school are stored as the class's own values.
    EXPECT_EQ(XmlReadString(disk->klasse, "Config/WebWeaver/Server", "-"), "ww.schule.de");
    EXPECT_EQ(XmlReadString(disk->klasse, "Config/WebWeaver/User", "-"), "lehrer");
    EXPECT_EQ(XmlReadString(disk->klasse, "Config/WebWeaver/Path", "-"), "Kurse\\5a");
    EXPECT_EQ(XmlReadString(disk->klasse, "Config/UseTfK", "-"), "1");
    EXPECT_EQ(XmlReadString(disk->klasse, "Config/TfK/Server", "-"), "Filter.Schule.de");
    // The first value given seeds the school's and the program's defaults
    // where they have none; the school's own stay.
    EXPECT_EQ(XmlReadString(disk->xml.CurrentSchule(), "Config/TfK/Server", "-"), "Filter.Schule.de");
    // The configuration is released and loaded again so that the checks below read what was
    // written to disk.
    ReleaseConfigs();
    ASSERT_TRUE(LoadConfig(false, true));
    EXPECT_EQ(XmlReadString(GetConfigNode(), "WebWeaverServer", "-"), "ww.schule.de");
    EXPECT_EQ(XmlReadString(GetConfigNode(), "TfKServer", "-"), "Filter.Schule.de");
    form_->hide();
}

TEST_F(OptionsFormTest, OkSavesAndCloses) {
    Open("");
    // exec blocks until the dialog closes, so the ticking and the click run from this callback
    // once the window is shown.
    orvtest::WhenWindowShows("OptionsForm", [this](QWidget*) {
        Child<QCheckBox>("cbPC")->setChecked(true);
        Click("btnOk");
    });
    EXPECT_EQ(form_->exec(), QDialog::Accepted);
    EXPECT_TRUE(XmlReadBool(ReadBack()->klasse, "PcProtect", false));
}

TEST_F(OptionsFormTest, CancelFromTheMenuLeavesTheFilesByteIdentical) {
    // An empty WebWeaverServer element in the settings makes it visible whether Cancel seeds a
    // default into the file.
    WriteSettings("<WebWeaverServer></WebWeaverServer>");
    Open("", "        <Config><WebWeaver><Server>ww.schule.de</Server></WebWeaver></Config>\r\n",
         "<SoundProtect>1</SoundProtect>");
    // Snapshots of both files before the dialog opens; after Cancel they must match byte for byte.
    const std::string school = Bytes(schoolFile_);
    const std::string settings = Bytes(SettingsPath());
    // The fake main window runs this while the menu command shows the options dialog.
    host.whileOptionsShown = [this] {
        orvtest::WhenWindowShows("OptionsForm", [this](QWidget*) {
            Child<QCheckBox>("cbPC")->setChecked(true);
            Type("edWebWeaverSrv", "anderer.server");
            Click("btnCancel");
        });
        EXPECT_EQ(form_->exec(), QDialog::Rejected);
    };
    commands.menuOptionsClick();
    // One options call and one refresh take place even when the dialog is cancelled.
    EXPECT_EQ(host.calls, std::vector<std::string>{"Options"});
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(Bytes(schoolFile_), school);
    EXPECT_EQ(Bytes(SettingsPath()), settings);
}

TEST_F(OptionsFormTest, FailedSaveIsToldNotPassedOffAsSaved) {
    Open("");
    form_->show();
    // A folder where the school file was: no write can replace it (the
    // tests run as root, so permissions would not stop one).
    std::filesystem::remove(schoolFile_);
    // A directory at the school file's path makes the save fail.
    std::filesystem::create_directory(schoolFile_);
    Click("btnSave");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Fehler: Die Einstellungen konnten nicht gespeichert werden."});
    EXPECT_EQ(boxes().Shown()[0].flags, kMbIconError);
    // Cleared so that the count below holds only boxes shown by the Ok click.
    boxes().Clear();
    Click("btnOk");
    // Ok tries the save again and shows the same error once more, and still closes the dialog.
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(OptionsFormTest, ChosenStoreFolderIsStoredBelowTheStoresRoot) {
    Open("            <Config><WebWeaver><Server>WW.Schule.de</Server><User>anna</User>"
         "<Path>Alt</Path></WebWeaver></Config>\r\n");
    // The class gives its server as "WW.Schule.de", yet the chooser is expected below the root
    // built from the lower-case name.
    const std::string root = WebWeaverStoreAddress("ww.schule.de", "anna", "");
    // The account's password is the one the log-on dialog enters below.
    store_.AddAccount(root, "anna", "geheim");
    form_->show();
    struct Case {
        // std::nullopt stands for a cancelled chooser.
        std::optional<std::string> chosen;
        const char* stored;
        const char* box;  // nullptr: none
    };
    // In order: slashes are stored as backslashes; an empty choice stores the root itself; a path
    // that climbs out of the root is refused with a box; a cancelled choice changes nothing.
    const Case cases[] = {
        {std::string("Kurse/Mathe"), "Kurse\\Mathe", nullptr},
        {std::string(""), "", nullptr},
        {std::string("Kurse/../../anderer"), "", "Fehler: Das Verzeichnis liegt nicht im WebWeaver-Speicher."},
        {std::nullopt, "", nullptr},
    };
    for (const Case& c : cases) {
        boxes().Clear();
        choosers_.asked.clear();
        choosers_.folder = c.chosen;
        // Set back to "Alt" each round, so every chooser opens at the same folder.
        Type("edWebWeaverDir", "Alt");
        // Worked through: "Kurse/Mathe" without a box gives "Kurse\\Mathe"; the refused path and
        // the cancelled choice both leave "Alt".
        const std::string expected = c.chosen && c.box == nullptr ? c.stored : "Alt";
        orvtest::WhenWindowShows("frmWebWeaverConnect", [](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("edPwd")->setText("geheim");
            dialog->findChild<QPushButton*>("btnConnect")->click();
        });
        form_->btnSelectDirClick();
        // The chooser is asked exactly once, starting at the field's folder below the account's
        // root.
        EXPECT_EQ(choosers_.asked, std::vector<std::string>{"folder Alt @" + root});
        EXPECT_EQ(Text("edWebWeaverDir"), expected);
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
    // Cancelled log-on: no chooser, nothing changes.
    choosers_.asked.clear();
    orvtest::WhenWindowShows("frmWebWeaverConnect",
                             [](QWidget* dialog) { dialog->findChild<QPushButton*>("btnCancel")->click(); });
    form_->btnSelectDirClick();
    EXPECT_TRUE(choosers_.asked.empty());
    EXPECT_EQ(Text("edWebWeaverDir"), "Alt");
    form_->hide();
}

TEST_F(OptionsFormTest, FolderChosenInTheConsolesChooserIsStoredWithBackslashes) {
    Open("            <Config><WebWeaver><Server>ww.schule.de</Server><User>anna</User>"
         "<Path>Kurse\\Mathe\\weg</Path></WebWeaver></Config>\r\n");
    const std::string root = WebWeaverStoreAddress("ww.schule.de", "anna", "");
    store_.AddAccount(root, "anna", "geheim");
    // Only "weg" is missing from the store, so the stored path "Kurse\Mathe\weg" cannot be opened
    // directly.
    for (const char* folder : {"/Kurse", "/Kurse/Mathe", "/Kurse/Mathe/5a", "/Kurse/Deutsch"})
        store_.AddFolder(root + folder);
    // The real chooser stands in for the scripted one; the form is rebuilt to use it, and it is a
    // local that goes out of scope before the fixture's members.
    QtStoreChoosers choosers{BackgroundRunner{}};
    form_ = std::make_unique<TOptionsForm>(store_, choosers);
    form_->show();
    orvtest::WhenWindowShows("frmWebWeaverConnect", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("edPwd")->setText("geheim");
        dialog->findChild<QPushButton*>("btnConnect")->click();
    });
    std::string opened;
    orvtest::WhenWindowShows("frmSelectDir", [&opened](QWidget* window) {
        auto* chooser = dynamic_cast<TfrmSelectDir*>(window);
        ASSERT_NE(chooser, nullptr);
        // Records the folder the chooser opened at, before the choice is changed.
        opened = chooser->CurrentFolder();
        // The chooser works with slashes; the field gets the backslash form.
        chooser->SetFolder("Kurse/Mathe/5a");
        window->findChild<QPushButton*>("btnOk")->click();
    });
    form_->btnSelectDirClick();
    // The stored folder is gone: the chooser opens at its nearest parent.
    EXPECT_EQ(opened, "Kurse/Mathe");
    EXPECT_EQ(Text("edWebWeaverDir"), "Kurse\\Mathe\\5a");
    EXPECT_TRUE(BoxTexts().empty());
    form_.reset();  // before the choosers it uses
}

TEST_F(OptionsFormTest, HelpRunsTheMainWindowsHelp) {
    Open("");
    int helps = 0;
    // SetHelp replaces what the help button runs; one click has to run it exactly once.
    form_->SetHelp([&helps] { ++helps; });
    Click("btnHelp");
    EXPECT_EQ(helps, 1);
}

TEST_F(OptionsFormTest, ScreenshotsOfThePageAndOfTheHiddenPagesMadeVisible) {
    Open("            <PcProtect>1</PcProtect><UseProtect>1</UseProtect>\r\n",
         "        <Config><WebWeaver><Server>ww.schule.de</Server><User>lehrer</User></WebWeaver>"
         "<TfK><Server>filter.schule.de</Server></TfK></Config>\r\n",
         "<InetProtect>1</InetProtect>");
    form_->show();
    orvtest::SaveScreenshot(*form_, "options");
    // For the review only: the program never shows these pages.
    QTabWidget* pages = form_->PageControl();
    // The page constants index the tabs shown in the first test, whose texts are "TIME for kids"
    // and "WebWeaver".
    pages->setTabVisible(TOptionsForm::kTfKPage, true);
    pages->setTabVisible(TOptionsForm::kWebWeaverPage, true);
    pages->setCurrentIndex(TOptionsForm::kTfKPage);
    orvtest::SaveScreenshot(*form_, "options_hidden_page_tfk");
    pages->setCurrentIndex(TOptionsForm::kWebWeaverPage);
    orvtest::SaveScreenshot(*form_, "options_hidden_page_webweaver");
    form_->hide();
}

}  // namespace
