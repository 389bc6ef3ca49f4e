/*
 * Routes every message box through one presenter pointer that the programs install at run time.
 * Each helper picks a caption, flags and the answer to give unattended; Show hands the request to
 * the presenter or, without one, logs caption and text and returns that answer. The pointer is
 * atomic, so it can be exchanged while another thread is showing a box.
 */
#include "schooldata/MessageBoxes.h"

#include "base/Logger.h"

#include <atomic>

namespace {

std::atomic<MessageBoxPresenter*> g_presenter{nullptr};

int Show(const MessageBoxRequest& request, int unattendedResult) {
    // Loaded once, so a presenter exchanged during the call does not affect this box.
    MessageBoxPresenter* presenter = g_presenter.load();
    if (presenter == nullptr) {
        LogInfo("MessageBox( %s) without a window: %s", request.caption.c_str(), request.text.c_str());
        return unattendedResult;
    }
    return presenter->ShowMessageBox(request);
}

int Show(const std::string& caption, const std::string& text, unsigned flags, int unattendedResult,
         const std::string& details = {}) {
    return Show(MessageBoxRequest{caption, text, flags, details}, unattendedResult);
}

}  // namespace

MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter) {
    return g_presenter.exchange(presenter);
}

bool QuestionBox(const std::string& caption, const std::string& text) {
    // Unattended the answer is kIdNo, so the question reads false.
    return Show(caption, text, kQuestionBoxFlags, kIdNo) == kIdYes;
}

bool ConfirmBox(const std::string& text) { return QuestionBox(kConfirmCaption, text); }

bool ConfirmDeleteBox(const std::string& text) {
    // ConfirmBox's flags plus kMbDefButton2, answered No unattended.
    return Show(kConfirmCaption, text, kQuestionBoxFlags | kMbDefButton2, kIdNo) == kIdYes;
}

void ErrorBox(const std::string& text, bool topMost) {
    Show(kErrorCaption, text, topMost ? kErrorBoxTopMostFlags : kErrorBoxFlags, kIdOk);
}

void InfoBox(const std::string& text, bool topMost) {
    Show(kInfoCaption, text, topMost ? kInfoBoxTopMostFlags : kInfoBoxFlags, kIdOk);
}

void ErrorBoxWithDetails(const std::string& text, const std::string& details, bool topMost) {
    Show(kErrorCaption, text, topMost ? kErrorBoxTopMostFlags : kErrorBoxFlags, kIdOk, details);
}

void InfoBoxWithDetails(const std::string& text, const std::string& details) {
    Show(kInfoCaption, text, kInfoBoxFlags, kIdOk, details);
}

int PlainMessageBox(const std::string& caption, const std::string& text, unsigned flags) {
    // Unattended a box with the kMbYesNo bit gives kIdNo, any other kIdOk; kMbYesNo |
    // kMbIconQuestion, for example, gives kIdNo.
    return Show(caption, text, flags, (flags & kMbYesNo) != 0 ? kIdNo : kIdOk);
}

void ExceptionBox(const std::string& text) { Show(std::string(), text, kErrorBoxFlags, kIdOk); }

int FlaggedBox(const std::string& caption, const std::string& text, unsigned flags) {
    // Always kIdOk unattended, even for Yes/No flags, unlike PlainMessageBox.
    return Show(caption, text, flags, kIdOk);
}

int ListingBox(const std::string& caption, const BoxListing& listing, unsigned flags) {
    // Passes the listing's line kinds with its text, with no details, and chooses the unattended
    // answer as PlainMessageBox does.
    return Show(MessageBoxRequest{caption, listing.Text(), flags, std::string(), listing.Kinds()},
                (flags & kMbYesNo) != 0 ? kIdNo : kIdOk);
}
