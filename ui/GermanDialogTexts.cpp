/*
 * Supplies German texts for Qt's boxes and dialogs from a table of standard buttons and a few
 * label strings. A file dialog gets a FileDialogTexts child that filters its events: each Show
 * sets its labels for the mode it has then, and each message box it opens gets German buttons once
 * polished. UseGermanTexts and UseGermanQtTexts both mark what they install with an object name
 * and look for it first, so a second call installs nothing. UseGermanQtTexts also makes German the
 * default locale and loads Qt's own translation.
 */
#include "ui/GermanDialogTexts.h"

#include "base/Logger.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace {

// One row of the table: a standard button and its UTF-8 text.
struct ButtonText {
    QDialogButtonBox::StandardButton button;
    const char* text;
};

// The texts of a German Windows desktop's boxes and dialogs.
constexpr ButtonText kButtonTexts[] = {
    {QDialogButtonBox::Ok, "OK"},
    {QDialogButtonBox::Cancel, "Abbrechen"},
    {QDialogButtonBox::Yes, "&Ja"},
    {QDialogButtonBox::No, "&Nein"},
    {QDialogButtonBox::YesToAll, "Ja, &alle"},
    {QDialogButtonBox::NoToAll, "N&ein, keine"},
    {QDialogButtonBox::Abort, "&Abbrechen"},
    {QDialogButtonBox::Retry, "&Wiederholen"},
    {QDialogButtonBox::Ignore, "&Ignorieren"},
    {QDialogButtonBox::Close, "Schließen"},
    {QDialogButtonBox::Help, "Hilfe"},
    {QDialogButtonBox::Apply, "Übernehmen"},
    {QDialogButtonBox::Reset, "Zurücksetzen"},
    {QDialogButtonBox::RestoreDefaults, "Standard wiederherstellen"},
    {QDialogButtonBox::Save, "&Speichern"},
    {QDialogButtonBox::SaveAll, "Alle speichern"},
    {QDialogButtonBox::Open, "Ö&ffnen"},
    {QDialogButtonBox::Discard, "&Verwerfen"},
};

// The look-in and file-type labels have no field to jump to (the name's
// label has): an "&" would be shown as it is.
constexpr const char* kLookIn = "Suchen in:";
constexpr const char* kFileName = "Datei&name:";
constexpr const char* kFolderName = "&Verzeichnis:";
constexpr const char* kFileType = "Dateityp:";
constexpr const char* kChooseFolder = "&Auswählen";
// Object names by which the once-only checks find what an earlier call installed.
constexpr const char* kTextsName = "GermanDialogTexts";
constexpr const char* kQtTextsName = "GermanQtTexts";
constexpr const char* kQtTranslation = "qtbase_de";

void SetFileDialogLabels(QFileDialog& dialog, const QString& lookIn) {
    dialog.setLabelText(QFileDialog::LookIn, lookIn.isEmpty() ? QString::fromUtf8(kLookIn) : lookIn);
    // Read at each show, so a mode set after UseGermanTexts still picks the right labels.
    const bool folders = dialog.fileMode() == QFileDialog::Directory;
    dialog.setLabelText(QFileDialog::FileName, QString::fromUtf8(folders ? kFolderName : kFileName));
    dialog.setLabelText(QFileDialog::FileType, QString::fromUtf8(kFileType));
    QString accept;
    // Saving shows "Speichern", a folder dialog "Auswählen", any other open "Öffnen".
    if (dialog.acceptMode() == QFileDialog::AcceptSave)
        accept = GermanButtonText(QDialogButtonBox::Save);
    else if (folders)
        accept = QString::fromUtf8(kChooseFolder);
    else
        accept = GermanButtonText(QDialogButtonBox::Open);
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, GermanButtonText(QDialogButtonBox::Cancel));
}

// Lives as the dialog's child. A box that the dialog opens is polished just
// before it is shown, with its buttons in place.
class FileDialogTexts : public QObject {
public:
    // As the dialog's child it is deleted with the dialog, so the reference never outlives it.
    FileDialogTexts(QFileDialog& dialog, const QString& lookIn) : QObject(&dialog), m_dialog(dialog), m_lookIn(lookIn) {
        setObjectName(QString::fromUtf8(kTextsName));
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_dialog) return false;
        if (event->type() == QEvent::Show) {
            SetFileDialogLabels(m_dialog, m_lookIn);
        } else if (event->type() == QEvent::ChildPolished) {
            if (auto* box = qobject_cast<QMessageBox*>(static_cast<QChildEvent*>(event)->child()))
                SetGermanButtonTexts(*box);
        }
        // Always false: the dialog still gets every event.
        return false;
    }

private:
    QFileDialog& m_dialog;
    QString m_lookIn;
};

}  // namespace

QString GermanButtonText(QDialogButtonBox::StandardButton button) {
    // Linear search of the table; a button not in it, NoButton included, gives an empty text.
    for (const ButtonText& entry : kButtonTexts) {
        if (entry.button == button) return QString::fromUtf8(entry.text);
    }
    return {};
}

void SetGermanButtonTexts(QDialogButtonBox& buttons) {
    for (QAbstractButton* button : buttons.buttons()) {
        const QString text = GermanButtonText(buttons.standardButton(button));
        // An empty text leaves a button's own text, so buttons without a standard role are
        // untouched.
        if (!text.isEmpty()) button->setText(text);
    }
}

void SetGermanButtonTexts(QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
        // A box's standard buttons are a button box's, value for value.
        const auto standard = static_cast<QDialogButtonBox::StandardButton>(box.standardButton(button));
        const QString text = GermanButtonText(standard);
        if (!text.isEmpty()) button->setText(text);
    }
}

void UseGermanTexts(QFileDialog& dialog, const QString& lookIn) {
    // A dialog that already has the helper keeps it, with the lookIn text of the first call.
    if (dialog.findChild<QObject*>(QString::fromUtf8(kTextsName), Qt::FindDirectChildrenOnly) != nullptr) return;
    new FileDialogTexts(dialog, lookIn);
}

bool UseGermanQtTexts(QCoreApplication& app) {
    // The programs speak German whatever the desktop does: the file types
    // that the file dialogs name come from the default locale's language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (app.findChild<QTranslator*>(QString::fromUtf8(kQtTextsName), Qt::FindDirectChildrenOnly) != nullptr) return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QString::fromUtf8(kQtTextsName));
    // When loading fails, the translator is deleted and nothing is installed, so a later call
    // tries again.
    if (!translator->load(QString::fromUtf8(kQtTranslation), folder)) {
        LogWarning("UseGermanQtTexts: no %s in '%s': Qt's own texts stay English", kQtTranslation,
                   folder.toUtf8().constData());
        delete translator;
        return false;
    }
    // The translator stays owned by app; the result of installing it is returned.
    return QCoreApplication::installTranslator(translator);
}
