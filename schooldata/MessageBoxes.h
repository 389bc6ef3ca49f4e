#pragma once
// The German message boxes that every form and handler uses. The school data
// has no windows of its own: the programs install a presenter that shows the
// boxes (the console and the editor with Qt; tests with a recording fake).
// Without a presenter a box is logged and answered as if closed: a question
// counts as "No".
//
// The boxes may be asked for from the server thread. The presenter is then
// responsible for showing them on the main thread and blocking the caller
// until they are closed; the caller must hold no lock that the main thread
// could wait for.

#include "schooldata/BoxListing.h"

#include <string>
#include <vector>

// Message box flags in the Windows encoding: one number carries a box's
// buttons, icon, default button and top-most request, so a box's kind passes
// through every layer as one value and a presenter reads each part back from
// it.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbDefButton2 = 0x100;  // the second button (No) is the default
inline constexpr unsigned kMbSystemModal = 0x1000;
inline constexpr unsigned kMbTaskModal = 0x2000;
inline constexpr unsigned kMbSetForeground = 0x10000;
inline constexpr unsigned kMbTopMost = 0x40000;

inline constexpr unsigned kQuestionBoxFlags = 0x53024;
inline constexpr unsigned kErrorBoxFlags = 0x10;
inline constexpr unsigned kErrorBoxTopMostFlags = 0x53010;
inline constexpr unsigned kInfoBoxFlags = 0x40;
inline constexpr unsigned kInfoBoxTopMostFlags = 0x53040;

// Box results.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

inline constexpr const char* kConfirmCaption = "Bestätigung";
inline constexpr const char* kErrorCaption = "Fehler";
inline constexpr const char* kInfoCaption = "Info";

struct MessageBoxRequest {
    // An empty caption asks for the application's own title (the box in
    // which the framework shows an unexpected error).
    std::string caption;
    // Shown as plain text; "\r\n" breaks the line (and so does every other
    // line break). However long, the box fits the screen: it shows the text
    // bounded in width and rows, and then the whole in its details.
    std::string text;
    unsigned flags = 0;
    // Plain text too, behind a button of the box: the whole of what the
    // text shows only the start of. Empty: no such part.
    std::string details{};
    // For a text that lists entries, the part each of its lines has in the
    // list (BoxListing.h); empty for a text without a list.
    std::vector<BoxLineKind> lineKinds{};
};

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows the box modally and returns the button chosen (kIdYes, kIdNo,
    // kIdOk, or kIdCancel when it was closed otherwise).
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
};

// Installs the presenter (nullptr removes it) and returns the previous one.
// The presenter must outlive every box shown through it.
MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// True exactly when the user chose Yes.
bool QuestionBox(const std::string& caption, const std::string& text);
bool ConfirmBox(const std::string& text);
// ConfirmBox with "Nein" as the default button, for the questions whose
// "Ja" deletes: a hasty Enter keeps the data.
bool ConfirmDeleteBox(const std::string& text);
void ErrorBox(const std::string& text, bool topMost = false);
void InfoBox(const std::string& text, bool topMost = false);
// The same with details (MessageBoxRequest::details); none when empty.
void ErrorBoxWithDetails(const std::string& text, const std::string& details, bool topMost = false);
void InfoBoxWithDetails(const std::string& text, const std::string& details);
// A box with the caller's caption and flags (the forms' own boxes, for
// example a caption "Warnung" with only an OK button); the button chosen.
int PlainMessageBox(const std::string& caption, const std::string& text, unsigned flags = kMbOk);
// The box of an unexpected error, titled with the application's name.
void ExceptionBox(const std::string& text);
// A box with exactly these flags (for the boxes that the helpers above do not
// cover); answered kIdOk without a presenter.
int FlaggedBox(const std::string& caption, const std::string& text, unsigned flags);
// A box whose text lists entries: however few of them it has room for, it
// says truly how many it leaves out, and its details hold them all.
int ListingBox(const std::string& caption, const BoxListing& listing, unsigned flags);
