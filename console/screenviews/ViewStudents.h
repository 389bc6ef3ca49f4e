#pragma once
// The students as the two screen views see them, and what the views ask of
// the rest of the console when they close.
//
// Main thread only. The views keep a reference on every student they show,
// so that a guest who leaves the list meanwhile stays readable; whether he
// may still be asked for a picture is decided from his state and flags.

#include "classroom/KemUser.h"
#include "schooldata/SettingsCatalogue.h"
#include "schooldata/XmlNode.h"

#include <functional>
#include <string>
#include <vector>

// What the views ask of the rest of the console: when one closes, every
// student's view flag cleared and the student list drawn again; and where
// the views keep their window positions and interval.
struct ScreenViewServices {
    std::function<void()> clearViewFlags;
    std::function<void()> refreshList;
    std::function<IXMLNode()> settings;
};

// A view's own setting (its window's place, the refresh interval) through
// its catalogue entry, in the element that the services give: the
// per-program settings in the program, a document of their own in tests.
int32_t ReadViewSetting(const ScreenViewServices& services, const Setting& setting);
void WriteViewSetting(const ScreenViewServices& services, const Setting& setting, int32_t value);

// Over glbKemUserList and the program's settings document; the list refresh
// is the caller's (the views must not know the main window).
ScreenViewServices ListScreenViewServices(std::function<void()> refreshList);

// The entries of glbKemUserList from index 1 (row 0 stands for all), in list
// order, each with a reference of its own; empty without a list.
std::vector<CKemUserRef> ListedStudents();

// Logged on with the view flag set and a connection.
bool IsViewable(const CKemUser& user);

// Under the list's lock, which guards the names.
std::string FirstNameNameOf(const CKemUser& user);
std::string NameCommaFirstNameOf(const CKemUser& user);
// His first name and surname while he is logged on; empty once he is not: a
// room computer's row gives his names up with his connection and goes back
// to the computer's name.
std::string LoggedOnNameOf(const CKemUser& user);

// Asks the student for a new picture of w x h pixels (each side at least
// kMinRequestSide): blocks of his last picture are taken again, and the
// request waits at most kScreenRequestWaitMs to be accepted. False when it
// could not be sent.
bool RequestPicture(CKemUser& user, int w, int h);
