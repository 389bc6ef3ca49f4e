#pragma once
// A message box presenter that keeps each box open as a modal box keeps its
// event loop: while it is open the program goes on (pumpOnce runs the main
// thread's events and calls), so that a box opened meanwhile opens on top
// of it, as it would on the screen. At a box's opening the action given for
// its first line runs; the box closes once release() holds, and a while
// later, so that what would open on top has had its chance. Records the
// opening ("auf: ") and closing ("zu: ") of each box by its first line and
// the most boxes open at once; the presenter installed before answers.
// Installed for its lifetime; main thread.

#include "schooldata/MessageBoxes.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

class ModalBoxes : public MessageBoxPresenter {
public:
    explicit ModalBoxes(std::function<void()> pumpOnce)
        : m_pumpOnce(std::move(pumpOnce)), m_previous(SetMessageBoxPresenter(this)) {}
    ~ModalBoxes() override { SetMessageBoxPresenter(m_previous); }
    ModalBoxes(const ModalBoxes&) = delete;
    ModalBoxes& operator=(const ModalBoxes&) = delete;

    int ShowMessageBox(const MessageBoxRequest& request) override {
        const std::string line = request.text.substr(0, request.text.find("\r\n"));
        events.push_back("auf: " + line);
        mostOpen = std::max(mostOpen, ++m_open);
        if (const auto action = actions.find(line); action != actions.end()) action->second();
        const auto deadline = std::chrono::steady_clock::now() + kLongest;
        while (!release() && std::chrono::steady_clock::now() < deadline) m_pumpOnce();
        const auto grace = std::chrono::steady_clock::now() + kGrace;
        while (std::chrono::steady_clock::now() < grace) m_pumpOnce();
        --m_open;
        events.push_back("zu: " + line);
        return m_previous != nullptr ? m_previous->ShowMessageBox(request) : kIdOk;
    }

    bool Closed(const std::string& line) const {
        return std::find(events.begin(), events.end(), "zu: " + line) != events.end();
    }

    // The box's first line -> what happens when it opens.
    std::map<std::string, std::function<void()>> actions;
    std::function<bool()> release = [] { return true; };
    std::vector<std::string> events;
    int mostOpen = 0;

private:
    static constexpr std::chrono::seconds kLongest{30};
    static constexpr std::chrono::milliseconds kGrace{300};

    std::function<void()> m_pumpOnce;
    MessageBoxPresenter* const m_previous;
    int m_open = 0;
};

}  // namespace orvtest
