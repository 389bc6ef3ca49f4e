#pragma once
// The start-up log-in form. No log-in is ever required, so the form never
// stays open: it is kept so that a required log-in would have its place, and
// it stores no password.

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;

class TLoginForm : public QDialog {
public:
    explicit TLoginForm(QWidget* parent = nullptr);
    ~TLoginForm() override;

    // True when loggedIn is set already, or when no log-in is required.
    // Otherwise the splash shows "Login...", the form is shown modally over
    // the splash, and loggedIn is set.
    bool Check(bool& loggedIn, bool loginRequired, QWidget* splash = nullptr,
               const std::function<void(const std::string&)>& showSplashText = {});

protected:
    // Closes the form as soon as it shows: there is nothing to ask.
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_password = nullptr;
};
