#pragma once
// A message box presenter for tests: records every box and answers from a
// script (questions answer "No" once the script is used up). Installed for
// its lifetime, the previous presenter put back at the end.

#include "schooldata/MessageBoxes.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace orvtest {

class RecordingMessageBoxes : public MessageBoxPresenter {
public:
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    int ShowMessageBox(const MessageBoxRequest& request) override;

    // The next answers to give, in order (kIdYes, kIdNo, ...).
    void Answer(int result);
    std::vector<MessageBoxRequest> Shown() const;
    void Clear();

private:
    mutable std::mutex mutex_;  // guards the two lists
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> shown_;
    MessageBoxPresenter* previous_ = nullptr;
};

}  // namespace orvtest
