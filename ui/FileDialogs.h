#pragma once
// Choosing a file to open or save. The forms ask through this interface, so
// tests answer with a script instead of a real dialog.

#include <optional>
#include <string>

class QWidget;

struct FileDialogRequest {
    std::string title;
    std::string folder;        // start folder; empty: the current one
    std::string fileName;      // proposed name in it
    std::string filter;        // Qt form: "PC-Liste (*.pcdata)"
    std::string defaultSuffix; // without the dot, added to a name without one
    bool mustExist = false;    // opening only: the file must exist
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The path chosen, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFile(QWidget* parent, const FileDialogRequest& request) = 0;
};

// Qt's own dialogs (not the desktop's), so that they look and behave the same
// on every desktop.
class QtFileDialogs : public IFileDialogs {
public:
    std::optional<std::string> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
};
