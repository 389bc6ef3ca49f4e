#pragma once
// Choosing files and folders: one file to open or save, several files to
// open at once, or a folder. The forms ask through this interface, so tests
// answer with a script instead of a real dialog.

#include <optional>
#include <string>
#include <vector>

class QWidget;

struct FileDialogRequest {
    std::string title;
    std::string folder;        // start folder; empty: the current one
    std::string fileName;      // proposed name in it
    std::string filter;        // Qt form: "PC-Liste (*.pcdata)"
    std::string defaultSuffix; // without the dot, added to a name without one
    bool mustExist = false;    // opening only: the file must exist
};

struct FolderDialogRequest {
    std::string title;
    std::string prompt;  // a line above the folders
    std::string folder;  // start folder; empty or missing: the nearest one that exists
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The path chosen, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // Every file chosen, in the order the dialog gives them; empty when the
    // user cancelled.
    virtual std::vector<std::string> OpenFiles(QWidget* parent, const FileDialogRequest& request) = 0;
    // The folder chosen, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFolder(QWidget* parent, const FolderDialogRequest& request) = 0;
};

// Qt's own dialogs (not the desktop's), so that they look and behave the same
// on every desktop.
class QtFileDialogs : public IFileDialogs {
public:
    std::optional<std::string> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::vector<std::string> OpenFiles(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<std::string> ChooseFolder(QWidget* parent, const FolderDialogRequest& request) override;
};

// The folder itself when it exists, else its nearest parent that does, else
// "/" (a start folder that was removed meanwhile).
std::string NearestExistingFolder(const std::string& folder);
