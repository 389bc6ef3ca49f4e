#include "tests/support/RecordingMessageBoxes.h"

namespace orvtest {

RecordingMessageBoxes::RecordingMessageBoxes() { previous_ = SetMessageBoxPresenter(this); }

RecordingMessageBoxes::~RecordingMessageBoxes() { SetMessageBoxPresenter(previous_); }

int RecordingMessageBoxes::ShowMessageBox(const MessageBoxRequest& request) {
    std::lock_guard lock(mutex_);
    shown_.push_back(request);
    if (!answers_.empty()) {
        int result = answers_.front();
        answers_.pop_front();
        return result;
    }
    return (request.flags & kMbYesNo) != 0 ? kIdNo : kIdOk;
}

void RecordingMessageBoxes::Answer(int result) {
    std::lock_guard lock(mutex_);
    answers_.push_back(result);
}

std::vector<MessageBoxRequest> RecordingMessageBoxes::Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void RecordingMessageBoxes::Clear() {
    std::lock_guard lock(mutex_);
    shown_.clear();
}

}  // namespace orvtest
