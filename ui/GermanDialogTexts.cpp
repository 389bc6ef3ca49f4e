#include "ui/GermanDialogTexts.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>

namespace {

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

constexpr const char* kLookIn = "Suchen &in:";
constexpr const char* kFileName = "Datei&name:";
constexpr const char* kFileType = "Datei&typ:";
constexpr const char* kChooseFolder = "&Auswählen";
constexpr const char* kTextsName = "GermanDialogTexts";

void SetFileDialogLabels(QFileDialog& dialog) {
    dialog.setLabelText(QFileDialog::LookIn, QString::fromUtf8(kLookIn));
    dialog.setLabelText(QFileDialog::FileName, QString::fromUtf8(kFileName));
    dialog.setLabelText(QFileDialog::FileType, QString::fromUtf8(kFileType));
    QString accept;
    if (dialog.acceptMode() == QFileDialog::AcceptSave)
        accept = GermanButtonText(QDialogButtonBox::Save);
    else if (dialog.fileMode() == QFileDialog::Directory)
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
    explicit FileDialogTexts(QFileDialog& dialog) : QObject(&dialog), m_dialog(dialog) {
        setObjectName(QString::fromUtf8(kTextsName));
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_dialog) return false;
        if (event->type() == QEvent::Show) {
            SetFileDialogLabels(m_dialog);
        } else if (event->type() == QEvent::ChildPolished) {
            if (auto* box = qobject_cast<QMessageBox*>(static_cast<QChildEvent*>(event)->child()))
                SetGermanButtonTexts(*box);
        }
        return false;
    }

private:
    QFileDialog& m_dialog;
};

}  // namespace

QString GermanButtonText(QDialogButtonBox::StandardButton button) {
    for (const ButtonText& entry : kButtonTexts) {
        if (entry.button == button) return QString::fromUtf8(entry.text);
    }
    return {};
}

void SetGermanButtonTexts(QDialogButtonBox& buttons) {
    for (QAbstractButton* button : buttons.buttons()) {
        const QString text = GermanButtonText(buttons.standardButton(button));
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

void UseGermanTexts(QFileDialog& dialog) {
    if (dialog.findChild<QObject*>(QString::fromUtf8(kTextsName), Qt::FindDirectChildrenOnly) != nullptr) return;
    new FileDialogTexts(dialog);
}
