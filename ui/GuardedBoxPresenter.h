#pragma once
// Wraps a program's message box presenter: every box is logged first (so a
// support log shows what the teacher was told), the program may act before a
// box is shown (the console hides its splash, which stays on top and would
// hide the box), and once the program is asked to end no box is shown any
// more: each gets the answer that the program chooses for it (by default
// that of a box closed without a choice), so the shut-down cannot wait for a
// click.

#include "schooldata/MessageBoxes.h"

#include <functional>

class GuardedBoxPresenter : public MessageBoxPresenter {
public:
    using Answer = std::function<int(const MessageBoxRequest&)>;

    // beforeShow runs on the main thread before each box that is shown;
    // whileEnding answers the boxes asked for after terminating() became true.
    GuardedBoxPresenter(MessageBoxPresenter& inner, std::function<void()> beforeShow,
                        std::function<bool()> terminating, Answer whileEnding = {});
    int ShowMessageBox(const MessageBoxRequest& request) override;

private:
    MessageBoxPresenter& m_inner;
    std::function<void()> m_beforeShow;
    std::function<bool()> m_terminating;
    Answer m_whileEnding;
};
