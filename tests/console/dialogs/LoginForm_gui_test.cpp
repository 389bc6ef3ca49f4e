/*
 * Checks the login form's texts, its button and its Check method. Check gets the logged-in flag by
 * reference, whether log-in is required, an optional splash widget and a callback for splash text.
 * The form is only shown when log-in is required and the user is not yet logged in; here it closes
 * at once and sets the flag.
 */
#include "console/dialogs/LoginForm.h"

#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class LoginFormTest : public ::testing::Test {
protected:
    QApplication& app = orvtest::GuiApplication();  // before any widget
    TLoginForm form;
};

TEST_F(LoginFormTest, ShowsItsTextsWithAMaskedPassword) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Login"));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.findChild<QLabel*>()->text(), QStringLiteral("Passwort"));
    EXPECT_EQ(form.findChild<QLineEdit*>("edPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.findChild<QPushButton*>("Button1")->text(), QStringLiteral("Login"));
}

TEST_F(LoginFormTest, CheckPassesWithoutShowingWhenNoLogInIsRequired) {
    struct Case {
        bool loggedIn;
        bool required;
    };
    // Covers every combination except required but not logged in, none of which may touch the flag
    // or the splash.
    const Case cases[] = {{false, false}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        bool loggedIn = c.loggedIn;
        int splashTexts = 0;
        // A null splash is allowed when the form is never shown.
        EXPECT_TRUE(form.Check(loggedIn, c.required, nullptr, [&](const std::string&) { ++splashTexts; }));
        EXPECT_EQ(loggedIn, c.loggedIn);
        EXPECT_EQ(splashTexts, 0);
    }
}

TEST_F(LoginFormTest, RequiredLogInShowsTheFormWhichClosesAtOnce) {
    bool loggedIn = false;
    std::string splashText;
    QWidget splash;
    splash.setGeometry(100, 100, 450, 400);
    EXPECT_TRUE(form.Check(loggedIn, true, &splash, [&](const std::string& text) { splashText = text; }));
    EXPECT_TRUE(loggedIn);
    // Before the form appears, the splash is told to show this text.
    EXPECT_EQ(splashText, "Login...");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(LoginFormTest, ButtonClosesTheForm) {
    form.show();
    form.findChild<QPushButton*>("Button1")->click();
    EXPECT_FALSE(form.isVisible());
    // The button closes the form as accepted.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
