// The connect dialog through its real window, offscreen, over the in-memory
// store: its fields and texts, its checks, the log-on with the walk up to
// the root, the refused password, the platform's page, and screenshots for
// review.
#include "console/webweaver/WebWeaverConnectDialog.h"

#include "schooldata/MessageBoxes.h"
#include "tests/console/webweaver/StoreErrorBoxes.h"
#include "tests/support/FakeStore.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingProgramStarter.h"
#include "tests/support/Screenshots.h"
#include "ui/HelpFile.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

const std::string kServer = "ww.schule.de";
const std::string kRoot = WebWeaverStoreAddress(kServer, "anna", "");

class WebWeaverConnectDialogTest : public testing::Test {
protected:
    WebWeaverConnectDialogTest() { store_.AddAccount(kRoot, "anna", "geheim"); }

    // Runs action on the dialog once it shows (inside its modal loop).
    void WhenShown(std::function<void()> action) {
        QTimer::singleShot(0, &dialog_, [this, action] {
            EXPECT_TRUE(dialog_.isVisible());
            action();
            if (dialog_.isVisible()) dialog_.reject();
        });
    }

    template <typename T>
    T* Child(const char* name) {
        T* child = dialog_.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    void Type(const char* name, const std::string& text) {
        Child<QLineEdit>(name)->setText(QString::fromStdString(text));
    }

    std::vector<std::string> BoxTexts() const { return orvtest::ErrorBoxTexts(boxes_); }

    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    orvtest::FakeStore store_;
    orvtest::RecordingMessageBoxes boxes_;
    TfrmWebWeaverConnect dialog_{store_};
};

TEST_F(WebWeaverConnectDialogTest, ShowsTheFieldsWithTheirTexts) {
    EXPECT_EQ(dialog_.windowTitle(), "WerbWeaver Connect");
    EXPECT_EQ(Child<QPushButton>("btnConnect")->text(), "Verbinden");
    EXPECT_TRUE(Child<QPushButton>("btnConnect")->isDefault());
    EXPECT_EQ(Child<QPushButton>("btnCancel")->text(), "Abbrechen");
    EXPECT_EQ(Child<QPushButton>("btnToServer")->text(), "Zum Server...");
    EXPECT_EQ(Child<QLabel>("lbWWDir")->text(), "WebWeaver Verzeichnis");
    EXPECT_EQ(Child<QLineEdit>("edPwd")->echoMode(), QLineEdit::Password);
    auto* form = dialog_.findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    for (const char* label : {"Server", "Benutzername", "Kennwort"}) {
        bool found = false;
        for (int row = 0; row < form->rowCount(); ++row) {
            auto* item = form->itemAt(row, QFormLayout::LabelRole);
            auto* text = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
            found = found || (text && text->text() == QString::fromUtf8(label));
        }
        EXPECT_TRUE(found) << label;
    }
}

TEST_F(WebWeaverConnectDialogTest, MissingFieldIsToldAndNothingIsTried) {
    WhenShown([this] {
        Child<QPushButton>("btnConnect")->click();
        Type("edUsr", "anna");
        Child<QPushButton>("btnConnect")->click();
        EXPECT_TRUE(dialog_.isVisible());
    });
    EXPECT_FALSE(dialog_.ConnectWith(kServer, "", "Kurse"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Sie müssen einen Benutzer angeben!",
                                                    "Sie müssen ein Kennwort eingeben!"}));
    EXPECT_TRUE(store_.Attempts().empty());
}

TEST_F(WebWeaverConnectDialogTest, RefusedPasswordIsOneAttemptAndTheDialogStaysOpen) {
    WhenShown([this] {
        Type("edPwd", "falsch");
        Child<QPushButton>("btnConnect")->click();
        EXPECT_TRUE(dialog_.isVisible());
        EXPECT_TRUE(Child<QLineEdit>("edPwd")->text().isEmpty());
    });
    EXPECT_FALSE(dialog_.ConnectWith(kServer, "anna", "Kurse\\Mathe"));
    EXPECT_EQ(store_.Attempts().size(), 1u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Die Verbindung konnte nicht hergestellt werden!"});
    EXPECT_EQ(dialog_.Session(), nullptr);
}

TEST_F(WebWeaverConnectDialogTest, ConnectsAtTheNearestExistingLevelAndDisconnects) {
    store_.AddFolder(kRoot + "/Kurse");
    WhenShown([this] {
        EXPECT_EQ(Child<QLineEdit>("edSrv")->text(), "WW.Schule.de");
        EXPECT_EQ(Child<QLineEdit>("edDir")->text(), "Kurse\\Mathe");
        EXPECT_TRUE(Child<QLineEdit>("edPwd")->text().isEmpty());
        Type("edPwd", "geheim");
        Child<QPushButton>("btnConnect")->click();
    });
    ASSERT_TRUE(dialog_.ConnectWith("WW.Schule.de", "anna", "Kurse\\Mathe"));
    ASSERT_NE(dialog_.Session(), nullptr);
    EXPECT_EQ(dialog_.Session()->Address(), kRoot + "/Kurse");
    EXPECT_EQ(dialog_.ConnectedFolder(), "Kurse");
    EXPECT_EQ(store_.Attempts().size(), 4u);
    EXPECT_TRUE(Child<QLineEdit>("edPwd")->text().isEmpty());
    EXPECT_TRUE(boxes_.Shown().empty());
    dialog_.Disconnect();
    EXPECT_EQ(dialog_.Session(), nullptr);
}

TEST_F(WebWeaverConnectDialogTest, RootConnectHidesTheFolderRowAndReturnsTheFields) {
    WhenShown([this] {
        EXPECT_FALSE(Child<QLineEdit>("edDir")->isVisible());
        EXPECT_FALSE(Child<QLabel>("lbWWDir")->isVisible());
        Type("edSrv", "ww.schule.de");
        Type("edPwd", "geheim");
        Child<QPushButton>("btnConnect")->click();
    });
    ASSERT_TRUE(dialog_.ConnectRoot("alt.example", "anna"));
    EXPECT_EQ(dialog_.Session()->Address(), kRoot);
    std::string server, user, folder;
    dialog_.GetFields(server, user, folder);
    EXPECT_EQ(server, "ww.schule.de");
    EXPECT_EQ(user, "anna");
    EXPECT_EQ(folder, "");
    // Cancelled: nothing stays connected.
    WhenShown([] {});
    EXPECT_FALSE(dialog_.ConnectRoot("ww.schule.de", "anna"));
    EXPECT_EQ(dialog_.Session(), nullptr);
}

TEST_F(WebWeaverConnectDialogTest, ToServerOpensThePlatformPage) {
    orvtest::RecordingProgramStarter starter;
    WhenShown([this] {
        Child<QPushButton>("btnToServer")->click();
        Type("edSrv", "HTTP://ww.schule.de");
        Child<QPushButton>("btnToServer")->click();
        Type("edSrv", "");
        Child<QPushButton>("btnToServer")->click();
    });
    dialog_.ConnectWith("ww.schule.de", "anna", "");
    ASSERT_EQ(starter.calls.size(), 2u);
    EXPECT_EQ(starter.calls[0].path, kDocumentOpener);
    EXPECT_EQ(starter.calls[0].parameters, QuoteArgument("https://ww.schule.de"));
    EXPECT_EQ(starter.calls[1].parameters, QuoteArgument("HTTP://ww.schule.de"));
    EXPECT_TRUE(store_.Attempts().empty());
}

TEST_F(WebWeaverConnectDialogTest, ScreenshotsWithAndWithoutTheFolderRow) {
    WhenShown([this] { orvtest::SaveScreenshot(dialog_, "webweaver_connect"); });
    dialog_.ConnectWith("ww.schule.de", "anna", "Kurse\\Mathe\\5a");
    WhenShown([this] { orvtest::SaveScreenshot(dialog_, "webweaver_connect_root"); });
    dialog_.ConnectRoot("ww.schule.de", "anna");
}

}  // namespace
