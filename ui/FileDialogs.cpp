/*
 * Serves the four requests with Qt's widget dialog, run modally. Run builds the single-file open
 * or save dialog, while OpenFiles and ChooseFolder build their own. Prepare applies a request's
 * filters, suffix, folder and name after the mode is set. Chosen runs the dialog and returns the
 * selected paths, or nothing on cancel. NearestExistingFolder walks a start folder up to one that
 * exists.
 */
#include "ui/FileDialogs.h"

#include "platform/FileSystem.h"
#include "ui/GermanDialogTexts.h"

#include <QFileDialog>
#include <QStringList>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A dialog set up from the request; the caller chooses the mode and runs it.
void Prepare(QFileDialog& dialog, const FileDialogRequest& request) {
    // The widget dialog is the one that shows the labels UseGermanTexts sets on it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    UseGermanTexts(dialog);
    // Several filters come in one string separated by ";;": "PC-Liste (*.pcdata);;Alle (*)" makes
    // two.
    if (!request.filter.empty()) dialog.setNameFilters(FromUtf8(request.filter).split(QStringLiteral(";;")));
    if (!request.defaultSuffix.empty()) dialog.setDefaultSuffix(FromUtf8(request.defaultSuffix));
    // An empty folder leaves Qt's own start folder; a missing one becomes its nearest existing
    // parent.
    if (!request.folder.empty()) dialog.setDirectory(FromUtf8(NearestExistingFolder(request.folder)));
    if (!request.fileName.empty()) dialog.selectFile(FromUtf8(request.fileName));
}

std::vector<std::string> Chosen(QFileDialog& dialog) {
    std::vector<std::string> paths;
    if (dialog.exec() != QDialog::Accepted) return paths;
    for (const QString& path : dialog.selectedFiles()) paths.push_back(path.toStdString());
    return paths;
}

std::optional<std::string> Run(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, FromUtf8(request.title));
    dialog.setAcceptMode(mode);
    // Only opening honours mustExist; saving always allows a new name.
    if (mode == QFileDialog::AcceptOpen)
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    Prepare(dialog, request);
    const std::vector<std::string> chosen = Chosen(dialog);
    if (chosen.empty()) return std::nullopt;
    // Single-file modes give one path; the first is taken.
    return chosen.front();
}

}  // namespace

std::optional<std::string> QtFileDialogs::OpenFile(QWidget* parent, const FileDialogRequest& request) {
    return Run(parent, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileDialogs::SaveFile(QWidget* parent, const FileDialogRequest& request) {
    return Run(parent, request, QFileDialog::AcceptSave);
}

std::vector<std::string> QtFileDialogs::OpenFiles(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent, FromUtf8(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several files that exist: the dialog itself refuses a typed name
    // of one that does not.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    Prepare(dialog, request);
    return Chosen(dialog);
}

std::optional<std::string> QtFileDialogs::ChooseFolder(QWidget* parent, const FolderDialogRequest& request) {
    QFileDialog dialog(parent, FromUtf8(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    UseGermanTexts(dialog, FromUtf8(request.prompt));
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Unlike Prepare, this always sets the folder, so an empty one starts at "/".
    dialog.setDirectory(FromUtf8(NearestExistingFolder(request.folder)));
    const std::vector<std::string> chosen = Chosen(dialog);
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
}

std::string NearestExistingFolder(const std::string& folder) {
    std::string path = folder;
    // Climbs one component per step. For a missing "/home/a/b" with "/home/a" present, the second
    // step returns "/home/a". A name without "/" stops at once, and a missing "/x" becomes "/";
    // both end in "/".
    while (!path.empty() && path != "/") {
        if (plat::KindOf(path) == plat::FileKind::Directory) return path;
        const size_t cut = path.find_last_of('/');
        if (cut == std::string::npos) break;
        path = cut == 0 ? "/" : path.substr(0, cut);
    }
    return "/";
}
