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
#include "tests/support/FakeOpener.h"
#include "tests/support/Screenshots.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Same hook as in the commands test: fontconfig leaks from the offscreen widgets are ignored.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

const std::string kServer = "ww.schule.de";
// anna's root on kServer with an empty path; the constructor gives it the password "geheim".
const std::string kRoot = WebWeaverStoreAddress(kServer, "anna", "");

class WebWeaverConnectDialogTest : public testing::Test {
protected:
    // Every test starts with this account, and tests that need folders add them.
    WebWeaverConnectDialogTest() { store_.AddAccount(kRoot, "anna", "geheim"); }

    // Runs action on the dialog once it shows (inside its modal loop).
    void WhenShown(std::function<void()> action) {
        // A zero-delay single shot fires at the first turn of the event loop, which is the
        // dialog's modal loop, so the action sees the shown window. The reject afterwards ends
        // that loop if the action left the dialog open, so the calling Connect method returns.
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

    // Reduces the recorded boxes to texts through the shared helper.
    std::vector<std::string> BoxTexts() const { return orvtest::ErrorBoxTexts(boxes_); }

    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    orvtest::FakeStore store_;
    orvtest::RecordingMessageBoxes boxes_;
    // Declared after the store and the box recorder, so both exist when the dialog is built on the
    // store.
    TfrmWebWeaverConnect dialog_{store_};
};

// Form labels are matched by their text across every row's label role, independent of row order.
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

// The first click has neither user nor password, the second has a user but no password. Each shows
// one box, leaves the dialog open and makes no store attempt; the final reject makes ConnectWith
// return false.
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

// A refused password ends after one attempt even with a nested folder, clears the password field
// and keeps the dialog open for another try.
TEST_F(WebWeaverConnectDialogTest, RefusedPasswordIsOneAttemptAndTheDialogStaysOpen) {
    WhenShown([this] {
        Type("edPwd", "falsch");
        Child<QPushButton>("btnConnect")->click();
        EXPECT_TRUE(dialog_.isVisible());
        EXPECT_TRUE(Child<QLineEdit>("edPwd")->text().isEmpty());
    });
    EXPECT_FALSE(dialog_.ConnectWith(kServer, "anna", "Kurse\\Mathe"));
    EXPECT_EQ(store_.Attempts().size(), 1u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Die Verbindung konnte nicht hergestellt werden!\r\n"
                                                   "Der Server hat den Benutzernamen oder das Kennwort abgelehnt."});
    EXPECT_EQ(dialog_.Session(), nullptr);
}

// Each case builds its own store, box recorder and dialog, so attempts and boxes do not carry
// over. The line is kept and the reason appended, with the certificate subject after a colon when
// there is one. An http address is refused before any attempt.
TEST_F(WebWeaverConnectDialogTest, EveryFailureKeepsTheLineAndAddsItsReason) {
    struct Case {
        const char* server;
        StoreError error;
        const char* certificate;
        size_t attempts;
        const char* reason;
    };
    const Case cases[] = {
        {"ww.schule.de", StoreError::Unreachable, "", 3, "Der Server ist nicht erreichbar."},
        {"ww.schule.de", StoreError::TimedOut, "", 3, "Der Server hat nicht innerhalb der Frist geantwortet."},
        {"ww.schule.de", StoreError::Untrusted, "C = DE, O = Schule, CN = ww.schule.de", 1,
         "Dem Zertifikat des Servers wird nicht vertraut: C = DE, O = Schule, CN = ww.schule.de"},
        {"ww.schule.de", StoreError::Untrusted, "", 1, "Dem Zertifikat des Servers wird nicht vertraut."},
        {"ww.schule.de", StoreError::NotFound, "", 3, "Der Speicher des Benutzers wurde auf dem Server nicht gefunden."},
        // The password would go out in clear: refused before any request.
        {"http://ww.schule.de", StoreError::None, "", 0,
         "Die Adresse des Servers beginnt nicht mit https://; das Kennwort würde ungeschützt gesendet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        orvtest::FakeStore store;
        store.AddAccount(kRoot, "anna", "geheim");
        // The None case needs no failure: its http address stops before the store.
        if (c.error != StoreError::None) store.FailOpen(kRoot, c.error, c.certificate);
        orvtest::RecordingMessageBoxes boxes;
        TfrmWebWeaverConnect dialog(store);
        // Same steps as WhenShown for the local dialog: type the right password, click connect,
        // check the dialog stayed open, then reject it.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.findChild<QLineEdit*>("edPwd")->setText("geheim");
            dialog.findChild<QPushButton*>("btnConnect")->click();
            EXPECT_TRUE(dialog.isVisible());
            dialog.reject();
        });
        EXPECT_FALSE(dialog.ConnectWith(c.server, "anna", ""));
        EXPECT_EQ(store.Attempts().size(), c.attempts);
        EXPECT_EQ(orvtest::ErrorBoxTexts(boxes),
                  std::vector<std::string>{std::string("Die Verbindung konnte nicht hergestellt werden!\r\n") + c.reason});
    }
}

// Only Kurse exists, so the session is opened at Kurse rather than at Kurse/Mathe, and the store
// records four attempts for this walk. The fields show the server as given and an empty password,
// and the password is cleared again after success. Disconnect drops the session.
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

// ConnectRoot hides the folder row. The server typed in the dialog replaces the "alt.example"
// argument, and GetFields returns the fields that were used, with an empty folder.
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
    orvtest::FakeOpener opener;
    WhenShown([this, &opener] {
        Child<QPushButton>("btnToServer")->click();
        opener.WaitForCalls(1);
        // A page of the platform is the browser's business: http stays.
        Type("edSrv", "HTTP://ww.schule.de");
        Child<QPushButton>("btnToServer")->click();
        Type("edSrv", "");
        Child<QPushButton>("btnToServer")->click();
    });
    dialog_.ConnectWith("ww.schule.de", "anna", "");
    // The calls arrive in click order; processEvents keeps the event loop turning while they are
    // awaited.
    EXPECT_EQ(opener.WaitForCalls(2, [] { QCoreApplication::processEvents(); }),
              (std::vector<std::vector<std::string>>{{"https://ww.schule.de"}, {"HTTP://ww.schule.de"}}));
    EXPECT_TRUE(store_.Attempts().empty());
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(WebWeaverConnectDialogTest, ScreenshotsWithAndWithoutTheFolderRow) {
    // The window is saved once shown, first with the folder row from ConnectWith and then without
    // it from ConnectRoot.
    WhenShown([this] { orvtest::SaveScreenshot(dialog_, "webweaver_connect"); });
    dialog_.ConnectWith("ww.schule.de", "anna", "Kurse\\Mathe\\5a");
    WhenShown([this] { orvtest::SaveScreenshot(dialog_, "webweaver_connect_root"); });
    dialog_.ConnectRoot("ww.schule.de", "anna");
}

}  // namespace
