#pragma once
// The connect dialog "WerbWeaver Connect" (TfrmWebWeaverConnect): server,
// user, password and, unless the store's root is asked for, the WebWeaver
// folder; "Verbinden" logs on (walking the folder up to the root, see
// StoreConnect.h) while a wait window shows, "Zum Server..." opens the
// platform's page.
//
// The open session stands for the mapped drive: it lives from a successful
// "Verbinden" until Disconnect (or the dialog's end), and each command that
// connects disconnects at its end. The password field is emptied after each
// use and whenever the dialog is shown again; the password is kept nowhere
// else.
//
// A failed log-on is told under "Die Verbindung konnte nicht hergestellt
// werden!" with its reason (StoreConnect.h); one the teacher cancelled with
// the wait window's "Abbrechen" leaves the dialog open without a box.
//
// Main thread only; the log-on itself runs off the GUI thread.

#include "console/webweaver/BackgroundCall.h"
#include "console/webweaver/StoreChoosers.h"
#include "console/webweaver/StoreConnect.h"
#include "webstore/StoreClient.h"

#include <QDialog>

#include <memory>
#include <string>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmWebWeaverConnect : public QDialog, public IStoreConnector {
public:
    // The client must outlive the dialog.
    explicit TfrmWebWeaverConnect(IStoreClient& client, QWidget* owner = nullptr);
    // Disconnects.
    ~TfrmWebWeaverConnect() override;

    // The class's WebWeaver server, user and folder (the school file's
    // current class, with their fallbacks).
    bool ConnectClassStore() override;
    // Shows the dialog with these values and an empty password; true once a
    // session is open (Session()), false and disconnected otherwise.
    bool ConnectWith(const std::string& server, const std::string& user, const std::string& folder);
    // The same for the store's root, with the folder row hidden.
    bool ConnectRoot(const std::string& server, const std::string& user);
    void Disconnect() override;
    // The class's server's page in the browser; the dialog is not shown.
    void OpenWebWeaverPage() override;

    void SetFields(const std::string& server, const std::string& user, const std::string& folder);
    void GetFields(std::string& server, std::string& user, std::string& folder) const;

    // The open session (the "drive"); null when not connected.
    IStoreSession* Session() const override { return m_session.get(); }
    // The folder level the session was opened at ("" for the root).
    const std::string& ConnectedFolder() const { return m_connectedFolder; }

    void btnConnectClick();
    void btnToServerClick();

    // Tests: a shorter bound, calls in line.
    void SetConnectLimits(const ConnectLimits& limits) { m_limits = limits; }
    void SetRunner(BackgroundRunner run) { m_run = std::move(run); }

private:
    bool ShowModal(bool withFolder);
    void SetFolderRowVisible(bool visible);
    // Queued clicks of the wait are dropped while the dialog is disabled.
    void SetBusy(bool busy);

    IStoreClient& m_client;
    ConnectLimits m_limits;
    BackgroundRunner m_run;
    std::unique_ptr<IStoreSession> m_session;
    std::string m_connectedFolder;
    bool m_withFolder = true;

    QFormLayout* m_form = nullptr;
    QLineEdit* edSrv = nullptr;
    QLineEdit* edUsr = nullptr;
    QLineEdit* edPwd = nullptr;
    QLabel* lbWWDir = nullptr;
    QLineEdit* edDir = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnToServer = nullptr;
};
