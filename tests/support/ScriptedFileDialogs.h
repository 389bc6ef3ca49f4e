#pragma once
// File dialogs for tests: each call records its request and takes the next
// scripted answer (a path, or nothing for "cancelled"; cancelled once the
// script is used up). No window opens.

#include "ui/FileDialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace orvtest {

class ScriptedFileDialogs : public IFileDialogs {
public:
    void Answer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }

    std::optional<std::string> OpenFile(QWidget*, const FileDialogRequest& request) override {
        opened.push_back(request);
        return Next();
    }
    std::optional<std::string> SaveFile(QWidget*, const FileDialogRequest& request) override {
        saved.push_back(request);
        return Next();
    }

    std::vector<FileDialogRequest> opened;
    std::vector<FileDialogRequest> saved;

private:
    std::optional<std::string> Next() {
        if (answers_.empty()) return std::nullopt;
        std::optional<std::string> answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

    std::deque<std::optional<std::string>> answers_;
};

}  // namespace orvtest
