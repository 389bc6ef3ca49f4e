/*
 * Runs the WebWeaver log-on dialog: the connect calls fill the fields, show the dialog modally and
 * report whether a session came back. Inside the modal loop, "Verbinden" checks the fields, runs
 * the folder-walking log-on through the runner while a wait window shows, and either keeps the
 * session and closes the dialog or tells why and stays open. m_session and m_connectedFolder are
 * shared by the connect calls, Disconnect and the click handler. Each connect disconnects first
 * and again on failure, so a false result never leaves a session behind.
 */
#include "console/webweaver/WebWeaverConnectDialog.h"

#include "base/Logger.h"
#include "console/webweaver/WebPages.h"
#include "console/webweaver/WebWeaverTexts.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "ui/WaitWindow.h"
#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QLineEdit* edit) { return edit->text().toStdString(); }

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(240);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(Q(caption), parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// The runner is built on the client's cancellation, so the wait window's "Abbrechen" can stop a
// running log-on.
TfrmWebWeaverConnect::TfrmWebWeaverConnect(IStoreClient& client, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_client(client),
      m_run(StoreCallRunner(client.Cancellation())) {
    setObjectName("frmWebWeaverConnect");
    setWindowTitle(Q(kConnectCaption));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout();
    edSrv = MakeEdit(this, "edSrv");
    edUsr = MakeEdit(this, "edUsr");
    edPwd = MakeEdit(this, "edPwd");
    edPwd->setEchoMode(QLineEdit::Password);
    edDir = MakeEdit(this, "edDir");
    lbWWDir = new QLabel(Q(kFolderLabel), this);
    lbWWDir->setObjectName("lbWWDir");
    m_form->addRow(Q(kServerLabel), edSrv);
    m_form->addRow(Q(kUserLabel), edUsr);
    m_form->addRow(Q(kPasswordLabel), edPwd);
    // The folder row is added with its edit as the field, so SetFolderRowVisible can hide it
    // through edDir.
    m_form->addRow(lbWWDir, edDir);
    layout->addLayout(m_form);

    auto* buttons = new QHBoxLayout();
    btnToServer = MakeButton(this, "btnToServer", kToServerButton);
    btnConnect = MakeButton(this, "btnConnect", kConnectButton);
    // As the default button, Enter in any field starts the log-on.
    btnConnect->setDefault(true);
    btnCancel = MakeButton(this, "btnCancel", kCancelButton);
    buttons->addWidget(btnToServer);
    buttons->addStretch(1);
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // With a fixed size, the dialog shrinks and grows when the folder row is hidden or shown
    // again.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnToServer, &QPushButton::clicked, this, [this] { btnToServerClick(); });
}

TfrmWebWeaverConnect::~TfrmWebWeaverConnect() { Disconnect(); }

bool TfrmWebWeaverConnect::ConnectClassStore() {
    TKemXml* xml = glbKemXml;
    // With no school file the dialog still opens, just with empty fields.
    if (xml == nullptr) return ConnectWith("", "", "");
    return ConnectWith(xml->GetWebWeaverServer(), xml->GetWebWeaverUser(), xml->GetWebWeaverPath());
}

bool TfrmWebWeaverConnect::ConnectWith(const std::string& server, const std::string& user,
                                       const std::string& folder) {
    Disconnect();
    SetFields(server, user, folder);
    if (ShowModal(true)) return true;
    // Drops whatever the dialog left when it was cancelled or closed without a session.
    Disconnect();
    return false;
}

bool TfrmWebWeaverConnect::ConnectRoot(const std::string& server, const std::string& user) {
    Disconnect();
    SetFields(server, user, "");
    if (ShowModal(false)) return true;
    Disconnect();
    return false;
}

bool TfrmWebWeaverConnect::ShowModal(bool withFolder) {
    SetFolderRowVisible(withFolder);
    edPwd->clear();
    // The teacher comes for the password; the rest is usually filled in.
    QLineEdit* first = edSrv->text().isEmpty() ? edSrv : edUsr->text().isEmpty() ? edUsr : edPwd;
    first->setFocus();
    if (parentWidget()) {
        adjustSize();
        CenterWindow(this, parentWidget());
    }
    const bool accepted = exec() == QDialog::Accepted;
    edPwd->clear();
    // The row is shown again, so a later ConnectWith starts from the folder layout whatever this
    // call hid.
    SetFolderRowVisible(true);
    // Accepted is not enough alone: only btnConnectClick sets the session before it calls accept.
    return accepted && m_session != nullptr;
}

void TfrmWebWeaverConnect::SetFolderRowVisible(bool visible) {
    // btnConnectClick reads this flag, so a hidden folder row sends an empty folder rather than
    // the field's stale text.
    m_withFolder = visible;
    m_form->setRowVisible(edDir, visible);
}

void TfrmWebWeaverConnect::Disconnect() {
    CancelDrive(m_session);
    m_connectedFolder.clear();
}

void TfrmWebWeaverConnect::SetFields(const std::string& server, const std::string& user, const std::string& folder) {
    edSrv->setText(Q(server));
    edUsr->setText(Q(user));
    edDir->setText(Q(folder));
    edPwd->clear();
}

void TfrmWebWeaverConnect::GetFields(std::string& server, std::string& user, std::string& folder) const {
    server = S(edSrv);
    user = S(edUsr);
    folder = S(edDir);
}

void TfrmWebWeaverConnect::SetBusy(bool busy) {
    // The wait is capped at 100 ms, so re-enabling is never held up for long.
    if (!busy) {
        // Clicks made during the wait were held back; delivered to the
        // disabled dialog now, they are dropped.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    setEnabled(!busy);
}

void TfrmWebWeaverConnect::btnConnectClick() {
    StoreLogon logon{S(edSrv), S(edUsr), m_withFolder ? S(edDir) : std::string(), S(edPwd)};
    const LogonField missing = MissingLogonField(logon);
    // A missing field leaves the dialog open after the box, with nothing sent and the password
    // still typed.
    if (missing != LogonField::None) {
        FlaggedBox(kErrorCaption, MissingLogonFieldText(missing), kMbIconError);
        return;
    }
    edPwd->clear();
    // Any earlier session goes before the new log-on, so a failure leaves none open.
    Disconnect();
    SetBusy(true);
    auto wait = ShowWaitWindow(kConnectWaitSeconds, kConnectWaitAnimation, kConnectWaitCaption, "%s", kConnectWaitText);
    ConnectOutcome outcome;
    RunThrough(m_run, [&] { outcome = ConnectWithFolderWalk(m_client, logon, m_limits); });
    // The local copy of the password is overwritten as soon as the call returns, whatever its
    // outcome.
    std::fill(logon.password.begin(), logon.password.end(), '\0');
    WaitAndFree(std::move(wait));
    SetBusy(false);
    if (outcome.session) {
        m_session = std::move(outcome.session);
        m_connectedFolder = outcome.folder;
        // Ends exec with Accepted; ShowModal then sees the session and returns true.
        accept();
        return;
    }
    // The log gets the attempt count and the last error, never the password.
    LogWarning("btnConnectClick: no connection after %d attempts%s: %s (%s)", outcome.attempts,
               outcome.outOfTime ? " (time bound reached)" : "", StoreErrorText(outcome.last.error),
               outcome.last.detail.c_str());
    const std::string text = ConnectFailureText(outcome);
    // A cancel was the teacher's own: the dialog stays open without a box.
    if (!text.empty()) FlaggedBox(kErrorCaption, text, kMbIconError);
}

void TfrmWebWeaverConnect::btnToServerClick() {
    const std::optional<std::string> address = WebWeaverPageAddress(S(edSrv));
    // An empty server field only writes a log line; no box is shown.
    if (!address) {
        LogInfo("btnToServerClick: no server given");
        return;
    }
    OpenWebAddress(*address);
}

void TfrmWebWeaverConnect::OpenWebWeaverPage() {
    // Overwrites what the teacher typed in the server field with the school file's server, or
    // empties it without a school file.
    edSrv->setText(Q(glbKemXml ? glbKemXml->GetWebWeaverServer() : std::string()));
    btnToServerClick();
}
