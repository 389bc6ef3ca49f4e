/*
 * Shows MessageBoxRequests as Qt message boxes. Flag bits become an icon, buttons, a default
 * button and an escape button, and the clicked button is turned back into an id. A call off the
 * main thread goes through the invoker, which reports whether it ran the lambda on the main
 * thread; with no invoker, or a false report, the request gets the default answer. The built box
 * is run through m_exec, which SetExecFunction can replace.
 */
#include "ui/QtMessageBoxPresenter.h"

#include "base/Logger.h"
#include "ui/FittedMessageBox.h"
#include "ui/GermanDialogTexts.h"
#include "ui/PlainText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QThread>

namespace {

constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kIconWarning = 0x30;

QMessageBox::Icon IconOf(unsigned flags) {
    // Only the icon bits are compared. For example, flags 0x31 mask to 0x30, the Warning case,
    // whatever the low bits hold.
    switch (flags & kIconMask) {
    case kMbIconError: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kIconWarning: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The low four bits choose the buttons; any value other than kMbYesNo gets a single OK button.
bool IsYesNo(unsigned flags) { return (flags & 0xF) == kMbYesNo; }

bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

QtMessageBoxPresenter::QtMessageBoxPresenter(Invoker invoker)
    : m_invoker(std::move(invoker)), m_exec([](QMessageBox& box) { box.exec(); }) {}

QtMessageBoxPresenter::~QtMessageBoxPresenter() = default;

void QtMessageBoxPresenter::SetExecFunction(ExecFunction exec) { m_exec = std::move(exec); }

int QtMessageBoxPresenter::ShowMessageBox(const MessageBoxRequest& request) {
    if (OnMainThread()) return ShowOnMainThread(request);
    // The lambda writes result by reference, so result keeps this default unless the lambda
    // actually ran.
    int result = DefaultResult(request.flags);
    if (!m_invoker || !m_invoker([&] { result = ShowOnMainThread(request); })) {
        LogInfo("MessageBox( %s) not shown, no way to the main thread: %s", request.caption.c_str(),
                request.text.c_str());
        return DefaultResult(request.flags);
    }
    return result;
}

int QtMessageBoxPresenter::ShowOnMainThread(const MessageBoxRequest& request) {
    // A new application-modal box is raised and activated when it opens,
    // which is all the set-foreground flag asks for.
    std::unique_ptr<QMessageBox> box = BuildBox(request);
    m_exec(*box);
    // ResultOf reads the clicked button before the unique_ptr deletes the box at the end of this
    // function.
    return ResultOf(*box, request.flags);
}

std::unique_ptr<QMessageBox> QtMessageBoxPresenter::BuildBox(const MessageBoxRequest& request) {
    auto box = std::make_unique<FittedMessageBox>(FittedMessageBox::ScreenForBox());
    box->setTextFormat(Qt::PlainText);
    // Whether the text was cut decides below whether the whole text also goes into the details.
    const bool shortened = box->SetBoundedText(request.text, request.lineKinds);
    SetPlainWindowTitle(*box, request.caption.empty() ? QApplication::applicationDisplayName()
                                                      : OnOneLine(request.caption));
    box->setIcon(IconOf(request.flags));
    if (IsYesNo(request.flags)) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // kMbDefButton2 makes No the default. Escape answers No, so leaving the box counts as a
        // refusal.
        box->setDefaultButton((request.flags & kMbDefButton2) != 0 ? QMessageBox::No : QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    SetGermanButtonTexts(*box);
    // Qt shows the details in a plain-text field behind a button of its own
    // (its text from Qt's German translation). What the box's text shows
    // only in part is whole there.
    const std::string& details = request.details.empty() && shortened ? request.text : request.details;
    if (!details.empty()) box->SetBoundedDetails(details);
    // Without an owner the box must not end up behind a stay-on-top window.
    box->setWindowModality(Qt::ApplicationModal);
    if ((request.flags & kMbTopMost) != 0) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

int QtMessageBoxPresenter::ResultOf(const QMessageBox& box, unsigned flags) {
    QAbstractButton* clicked = box.clickedButton();
    // With no button recorded, as when the exec function did not run the box, the default answer
    // is given.
    if (clicked == nullptr) return DefaultResult(flags);
    switch (box.standardButton(clicked)) {
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    case QMessageBox::Ok: return kIdOk;
    default: return DefaultResult(flags);
    }
}

// The answer for a box left without a choice: No for a yes/no box, Cancel for any other.
int QtMessageBoxPresenter::DefaultResult(unsigned flags) { return IsYesNo(flags) ? kIdNo : kIdCancel; }
