/*
 * Builds a password row with a default button that accepts the form. Check decides whether the
 * form is shown at all and sets loggedIn afterwards, while showEvent queues an accept, so exec
 * returns right after the form appears.
 */
#include "console/dialogs/LoginForm.h"

#include "console/dialogs/DialogTexts.h"
#include "ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TLoginForm::TLoginForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QString::fromUtf8(kLoginCaption));
    // Keeps the form above the splash it is centred on.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* label = new QLabel(QString::fromUtf8(kPasswordLabel), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    label->setBuddy(m_password);
    auto* button = new QPushButton(QString::fromUtf8(kLoginButton), this);
    button->setObjectName(QStringLiteral("Button1"));
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_password, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(button, 0, Qt::AlignRight);
    resize(260, 100);
}

TLoginForm::~TLoginForm() = default;

bool TLoginForm::Check(bool& loggedIn, bool loginRequired, QWidget* splash,
                       const std::function<void(const std::string&)>& showSplashText) {
    // Every path returns true. loggedIn is set after exec whatever way the form was closed.
    if (loggedIn || !loginRequired) return true;
    if (showSplashText) showSplashText(kLoginSplashText);
    if (splash != nullptr) CenterWindow(this, splash);
    exec();
    loggedIn = true;
    return true;
}

void TLoginForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A zero-delay single shot runs once exec's event loop handles events after the show, so the
    // accept cannot come before exec has started.
    QTimer::singleShot(0, this, &QDialog::accept);
}
