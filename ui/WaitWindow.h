#pragma once
// A small stay-on-top window that shows a message for at least a given time
// while the caller works on the main thread:
//     auto wait = ShowWaitWindow(2, 1, "Import", "Lese %s ...", name);
//     ... work ...
//     WaitAndFree(std::move(wait));
// The message is HTML: callers escape text from outside (names, file names,
// EscapedMarkup); a message whose markup would load anything is shown as
// plain text (SetMarkup).
//
// While a call that may be cancelled runs (a store request), the window
// offers "Abbrechen"; it then takes the clicks while every other window of
// the program waits, also a dialog that is open modally.

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

inline constexpr const char* kWaitBottomText = "<FONT SIZE=\"+2\"><B><I>Bitte warten</I></B></FONT>";
inline constexpr const char* kWaitCancelText = "Abbrechen";

class TfrmWaitMsgWindow : public QDialog {
public:
    TfrmWaitMsgWindow();
    ~TfrmWaitMsgWindow() override;

    // 0 hides the busy indicator; any other index shows it running (the
    // platform's numbered animations have no counterpart here).
    void SetAnimation(int index);
    void SetTexts(const std::string& caption, const std::string& top, const std::string& bottom);
    // The text's lines joined with "<br>".
    void SetTopText(const std::string& text);
    void SetBottomText(const std::string& text);
    void Arrange();

    // Starts the minimum time (seconds, at most an hour; 0: done at once, or
    // milliseconds, 100 ms to an hour) and shows the window without making
    // it modal.
    void ShowFor(int seconds);
    void ShowForMs(int ms);

    bool IsDone() const { return m_done; }
    void SetCentred(bool centred) { m_centred = centred; }
    QTimer* Timer() const { return m_timer; }

    // Shows "Abbrechen", enabled, until WithdrawCancel; a click runs
    // onCancel. From then on the window is modal, so it takes clicks while
    // a modal dialog is open, and the other windows none.
    void OfferCancel(std::function<void()> onCancel);
    // Disables the button (it stays, so the window keeps its size) and drops onCancel.
    void WithdrawCancel();

    // The wait window shown last that still shows; null when none does.
    static TfrmWaitMsgWindow* Current();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window has no close button: Esc must not hide it either.
    void reject() override {}

private:
    void Start(int ms);

    QLabel* m_top = nullptr;
    QProgressBar* m_animation = nullptr;
    QLabel* m_bottom = nullptr;
    QPushButton* m_cancel = nullptr;
    std::function<void()> m_onCancel;
    QTimer* m_timer = nullptr;
    bool m_done = false;     // the minimum time has run out
    bool m_centred = true;   // centred over the active window when shown
};

// The window showing caption and the message (format filled with the
// arguments; a null format gives an empty message); null when it cannot be
// made.
std::unique_ptr<TfrmWaitMsgWindow> ShowWaitWindow(int seconds, int animation, const std::string& caption,
                                                  const char* format, ...)
    __attribute__((format(printf, 4, 5)));
std::unique_ptr<TfrmWaitMsgWindow> ShowWaitWindowMs(int ms, int animation, const std::string& caption,
                                                    const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Waits, still painting windows and serving queued calls but taking no user
// input (so no second command starts meanwhile), until the window's time has
// run out or the program leaves its event loops to end; then frees it. Null
// is accepted.
void WaitAndFree(std::unique_ptr<TfrmWaitMsgWindow> window);
