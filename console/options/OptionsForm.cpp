/*
 * Builds the class options dialog from three tab pages of named check boxes and edits, and moves
 * option values between them and the options model. Each control's object name is the key that
 * Show and Shown match against kOptionBindings. Every first show loads the values through
 * LoadOptions. "Ok" and "Übernehmen" collect them through Shown and pass them to SaveOptions. The
 * folder button connects to the WebWeaver store, lets the user pick a folder and writes the
 * folder's stored form into the edit.
 */
#include "console/options/OptionsForm.h"

#include "base/Logger.h"
#include "console/options/OptionsTexts.h"
#include "console/webweaver/WebWeaverConnectDialog.h"
#include "schooldata/MessageBoxes.h"
#include "ui/HelpFile.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// UTF-8 conversion matters because the dialog texts hold umlauts, as in "Übernehmen".
QString Q(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QLineEdit* edit) { return edit->text().toStdString(); }

// The object name set here is the binding key: Show and Shown skip any binding whose control is
// not found by name, so a renamed control silently stops loading and saving.
QCheckBox* MakeBox(QWidget* parent, const char* name, const char* text) {
    auto* box = new QCheckBox(Q(text), parent);
    box->setObjectName(name);
    return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(Q(text), parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

TOptionsForm::TOptionsForm(IStoreClient& client, IStoreChoosers& choosers, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_client(client), m_choosers(choosers) {
    setObjectName("OptionsForm");
    setWindowTitle(Q(kOptionsCaption));
    setModal(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl");
    // The tabs are added in the order of kSettingsPage, kTfKPage and kWebWeaverPage, because
    // setTabVisible and outside callers address them by these indices.
    m_pages->addTab(BuildSettingsPage(), Q(kPageSettings));
    m_pages->addTab(BuildTfkPage(), Q(kPageTfK));
    m_pages->addTab(BuildWebWeaverPage(), Q(kPageWebWeaver));
    // The two platform pages are kept, with their values, but not offered.
    m_pages->setTabVisible(kTfKPage, false);
    m_pages->setTabVisible(kWebWeaverPage, false);
    layout->addWidget(m_pages);

    auto* buttons = new QHBoxLayout();
    btnOk = MakeButton(this, "btnOk", kOkText);
    btnOk->setDefault(true);
    btnSave = MakeButton(this, "btnSave", kSaveText);
    btnCancel = MakeButton(this, "btnCancel", kCancelText);
    btnHelp = MakeButton(this, "btnHelp", kHelpText);
    buttons->addStretch(1);
    for (QPushButton* button : {btnOk, btnSave, btnCancel, btnHelp}) buttons->addWidget(button);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    // This connection comes after the pages are built because btnSelectDir is only created in
    // BuildWebWeaverPage and is null before that.
    connect(btnSelectDir, &QPushButton::clicked, this, [this] { btnSelectDirClick(); });
}

QWidget* TOptionsForm::BuildSettingsPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName("tsSettings");
    auto* layout = new QVBoxLayout(page);
    cbUseProtect = MakeBox(page, "cbUseProtect", kUseProtectText);
    cbAutoAskName = MakeBox(page, "cbAutoAskName", kAutoAskNameText);
    auto* locks = new QGroupBox(Q(kLocksGroup), page);
    locks->setObjectName("gbLocks");
    auto* grid = new QGridLayout(locks);
    // kLockBoxNames and kLockBoxTexts are indexed alongside m_lockBoxes, so all three need six
    // entries. Boxes fill three rows column by column: box 4 (cbUSB) goes to row 4 % 3 = 1, column
    // 4 / 3 = 1.
    for (size_t i = 0; i < m_lockBoxes.size(); ++i) {
        m_lockBoxes[i] = MakeBox(locks, kLockBoxNames[i], kLockBoxTexts[i]);
        grid->addWidget(m_lockBoxes[i], static_cast<int>(i % 3), static_cast<int>(i / 3));
    }
    layout->addWidget(cbUseProtect);
    layout->addWidget(cbAutoAskName);
    layout->addWidget(locks);
    layout->addStretch(1);
    return page;
}

QWidget* TOptionsForm::BuildTfkPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName("tsTfK");
    auto* layout = new QVBoxLayout(page);
    cbUseTfK = MakeBox(page, "cbUseTfK", kUseTfKText);
    auto* form = new QFormLayout();
    edTfkServer = MakeEdit(page, "edTfkServer");
    form->addRow(Q(kServerText), edTfkServer);
    layout->addWidget(cbUseTfK);
    layout->addLayout(form);
    layout->addWidget(new QLabel(Q(kTfkInfoLabel), page));
    layout->addStretch(1);
    return page;
}

QWidget* TOptionsForm::BuildWebWeaverPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName("tsWebWeaver");
    auto* layout = new QVBoxLayout(page);
    cbUseWebWeaver = MakeBox(page, "cbUseWebWeaver", kUseWebWeaverText);
    auto* form = new QFormLayout();
    edWebWeaverSrv = MakeEdit(page, "edWebWeaverSrv");
    edWebWeaverUser = MakeEdit(page, "edWebWeaverUser");
    edWebWeaverDir = MakeEdit(page, "edWebWeaverDir");
    btnSelectDir = MakeButton(page, "btnSelectDir", kSelectDirText);
    btnSelectDir->setMaximumWidth(32);
    auto* folderRow = new QHBoxLayout();
    folderRow->addWidget(edWebWeaverDir, 1);
    folderRow->addWidget(btnSelectDir);
    form->addRow(Q(kServerText), edWebWeaverSrv);
    form->addRow(Q(kUserText), edWebWeaverUser);
    form->addRow(Q(kFolderText), folderRow);
    layout->addWidget(cbUseWebWeaver);
    layout->addLayout(form);
    layout->addWidget(new QLabel(Q(kWebWeaverInfoLabel), page));
    layout->addStretch(1);
    return page;
}

void TOptionsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Not again when a box of this dialog closes.
    if (event->spontaneous()) return;
    // Values are reloaded on every first show, so edits that were never saved are gone when the
    // dialog opens again.
    FormShow();
    if (parentWidget()) CenterWindow(this, parentWidget());
}

void TOptionsForm::FormShow() { Show(LoadOptions()); }

// The held type picks the control kind. A bool goes to a check box and a string to an edit. A
// binding that is missing from values, or whose control of that kind is not found, is skipped and
// keeps its current state.
void TOptionsForm::Show(const OptionValues& values) {
    for (const OptionBinding& binding : kOptionBindings) {
        const auto found = values.find(binding.control);
        if (found == values.end()) continue;
        // The name is built with an explicit length because a string_view need not end in a null.
        const QString name = QString::fromUtf8(binding.control.data(), static_cast<qsizetype>(binding.control.size()));
        if (const bool* on = std::get_if<bool>(&found->second)) {
            if (auto* box = findChild<QCheckBox*>(name)) box->setChecked(*on);
        } else if (auto* edit = findChild<QLineEdit*>(name)) {
            edit->setText(Q(std::get<std::string>(found->second)));
        }
    }
}

// Controls on the hidden pages are still found by name, so their loaded values pass back
// unchanged. Only bindings whose control exists get an entry.
OptionValues TOptionsForm::Shown() const {
    OptionValues values;
    for (const OptionBinding& binding : kOptionBindings) {
        const QString name = QString::fromUtf8(binding.control.data(), static_cast<qsizetype>(binding.control.size()));
        if (const auto* box = findChild<QCheckBox*>(name))
            values.emplace(binding.control, box->isChecked());
        else if (const auto* edit = findChild<QLineEdit*>(name))
            values.emplace(binding.control, edit->text().toStdString());
    }
    return values;
}

void TOptionsForm::btnSaveClick() {
    // On failure only the box appears; the dialog stays open with the values as shown.
    if (!SaveOptions(Shown())) ErrorBox(kNotSaved);
}

void TOptionsForm::btnOkClick() {
    // accept runs whether or not the save succeeded; a failed save has already shown its box.
    btnSaveClick();
    accept();
}

void TOptionsForm::btnCancelClick() { reject(); }

void TOptionsForm::btnHelpClick() {
    // m_help is set only through SetHelp.
    if (m_help)
        m_help();
    else
        OpenHelpFile();
}

void TOptionsForm::btnSelectDirClick() {
    TfrmWebWeaverConnect connect(m_client, this);
    // If the connection is refused, all three edits stay as they were.
    if (!connect.ConnectRoot(S(edWebWeaverSrv), S(edWebWeaverUser))) return;
    std::string server;
    std::string user;
    std::string folder;
    // The connection dialog's fields replace the server and user edits, even if no folder is
    // chosen afterwards.
    connect.GetFields(server, user, folder);
    edWebWeaverSrv->setText(Q(server));
    edWebWeaverUser->setText(Q(user));
    // The folder chooser starts from the folder currently in the edit.
    const std::optional<std::string> chosen = m_choosers.ChooseFolder(this, *connect.Session(), S(edWebWeaverDir));
    // The session is ended before the result is checked, so it closes on a cancel as well as on a
    // choice.
    connect.Disconnect();
    if (!chosen) return;
    const std::optional<std::string> stored = StoreFolderSetting(*chosen);
    // A folder outside the store is logged and reported, and the edit keeps its previous value.
    if (!stored) {
        LogError("btnSelectDirClick: '%s' is outside the store", chosen->c_str());
        ErrorBox(kFolderOutsideStore);
        return;
    }
    edWebWeaverDir->setText(Q(*stored));
}
