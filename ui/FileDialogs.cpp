#include "ui/FileDialogs.h"

#include "ui/GermanDialogTexts.h"

#include <QFileDialog>
#include <QStringList>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::string> Run(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, FromUtf8(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    UseGermanTexts(dialog);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen)
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.filter.empty()) dialog.setNameFilters(FromUtf8(request.filter).split(QStringLiteral(";;")));
    if (!request.defaultSuffix.empty()) dialog.setDefaultSuffix(FromUtf8(request.defaultSuffix));
    if (!request.folder.empty()) dialog.setDirectory(FromUtf8(request.folder));
    if (!request.fileName.empty()) dialog.selectFile(FromUtf8(request.fileName));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::OpenFile(QWidget* parent, const FileDialogRequest& request) {
    return Run(parent, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileDialogs::SaveFile(QWidget* parent, const FileDialogRequest& request) {
    return Run(parent, request, QFileDialog::AcceptSave);
}
