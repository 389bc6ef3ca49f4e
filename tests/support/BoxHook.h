#pragma once
// Runs an action while a message box of a given text is open, as another
// program may act while the teacher reads a question, then lets the box be
// answered by the presenter that was installed before (the recording one).
// Installed for its lifetime.

#include "schooldata/MessageBoxes.h"

#include <functional>
#include <string>
#include <utility>

namespace orvtest {

class BoxHook : public MessageBoxPresenter {
public:
    BoxHook(std::string text, std::function<void()> action)
        : text_(std::move(text)), action_(std::move(action)), previous_(SetMessageBoxPresenter(this)) {}
    ~BoxHook() override { SetMessageBoxPresenter(previous_); }
    BoxHook(const BoxHook&) = delete;
    BoxHook& operator=(const BoxHook&) = delete;

    int ShowMessageBox(const MessageBoxRequest& request) override {
        if (request.text == text_ && !ran_) {
            ran_ = true;
            action_();
        }
        return previous_ != nullptr ? previous_->ShowMessageBox(request) : kIdCancel;
    }

    // Whether the box came, and the action with it.
    bool Ran() const { return ran_; }

private:
    const std::string text_;
    const std::function<void()> action_;
    MessageBoxPresenter* const previous_;
    bool ran_ = false;
};

}  // namespace orvtest
