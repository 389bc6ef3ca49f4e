#pragma once
// File dialogs for tests: each call records its request and takes the next
// scripted answer (a path, several paths, or nothing for "cancelled";
// cancelled once the script is used up). No window opens.

#include "ui/FileDialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace orvtest {

class ScriptedFileDialogs : public IFileDialogs {
public:
    // The answer of the next single-file or folder dialog.
    void Answer(std::optional<std::string> path) {
        answers_.push_back(path ? std::vector<std::string>{*path} : std::vector<std::string>{});
    }
    // The answer of the next dialog that chooses several files (empty:
    // cancelled).
    void AnswerFiles(std::vector<std::string> paths) { answers_.push_back(std::move(paths)); }

    std::optional<std::string> OpenFile(QWidget*, const FileDialogRequest& request) override {
        opened.push_back(request);
        return First(Next());
    }
    std::optional<std::string> SaveFile(QWidget*, const FileDialogRequest& request) override {
        saved.push_back(request);
        return First(Next());
    }
    std::vector<std::string> OpenFiles(QWidget*, const FileDialogRequest& request) override {
        openedMany.push_back(request);
        return Next();
    }
    std::optional<std::string> ChooseFolder(QWidget*, const FolderDialogRequest& request) override {
        folders.push_back(request);
        return First(Next());
    }

    std::vector<FileDialogRequest> opened;
    std::vector<FileDialogRequest> saved;
    std::vector<FileDialogRequest> openedMany;
    std::vector<FolderDialogRequest> folders;

private:
    std::vector<std::string> Next() {
        if (answers_.empty()) return {};
        std::vector<std::string> answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }
    static std::optional<std::string> First(const std::vector<std::string>& paths) {
        if (paths.empty()) return std::nullopt;
        return paths.front();
    }

    std::deque<std::vector<std::string>> answers_;
};

}  // namespace orvtest
