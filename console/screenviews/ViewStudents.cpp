/*
 * Adapts the global student list and the local settings document to the two screen views. It
 * builds their services and reads and writes their settings through those services. It copies the
 * listed students with references of their own, reads names under the list's lock on each call,
 * and sends picture requests.
 */
#include "console/screenviews/ViewStudents.h"

#include "classroom/KemUserList.h"
#include "classroom/ScreenShots.h"
#include "console/screenviews/ScreenViewRules.h"
#include "schooldata/XmlTools.h"

namespace {

// An empty node when the services have no settings function.
IXMLNode ViewSettingsElement(const ScreenViewServices& services) {
    return services.settings ? services.settings() : IXMLNode();
}

}  // namespace

ScreenViewServices ListScreenViewServices(std::function<void()> refreshList) {
    ScreenViewServices services;
    // The list is looked up when a view closes, not now, so a list that is gone by then is
    // skipped.
    services.clearViewFlags = [] {
        if (glbKemUserList != nullptr) glbKemUserList->SetScreenViewAll(false);
    };
    services.refreshList = std::move(refreshList);
    services.settings = [] { return SettingsElement(SettingDocument::Local); };
    return services;
}

// The views' settings are local ones, which fall back nowhere.
int32_t ReadViewSetting(const ScreenViewServices& services, const Setting& setting) {
    return XmlReadInt(ViewSettingsElement(services), setting.path, SettingDefaultInt(setting));
}

void WriteViewSetting(const ScreenViewServices& services, const Setting& setting, int32_t value) {
    XmlWriteInt(ViewSettingsElement(services), setting.path, value);
}

std::vector<CKemUserRef> ListedStudents() {
    std::vector<CKemUserRef> students;
    CKemUserList* list = glbKemUserList;
    if (list == nullptr) return students;
    // Held for the whole copy, so the count and the entries belong to the same state of the list.
    CAutoCritSec guard(&list->LockSection());
    const int count = list->Count();
    for (int i = 1; i < count; ++i) students.push_back(CKemUserRef::Share(list->GetUser(i)));
    return students;
}

bool IsViewable(const CKemUser& user) {
    return user.State == kUserLoggedOn && user.ScreenView && user.HasConn();
}

std::string FirstNameNameOf(const CKemUser& user) {
    CAutoCritSec guard(KemUserListLock());
    return user.GetFirstNameName();
}

std::string NameCommaFirstNameOf(const CKemUser& user) {
    CAutoCritSec guard(KemUserListLock());
    return user.GetNameCommaFirstName();
}

std::string LoggedOnNameOf(const CKemUser& user) {
    // His state and his names change together under the list's lock.
    CAutoCritSec guard(KemUserListLock());
    return user.State == kUserLoggedOn ? user.GetFirstNameName() : std::string();
}

bool RequestPicture(CKemUser& user, int w, int h) {
    user.ScreenShotBreak = false;
    // Each side goes through RequestSide first; a negative result of SendText counts as not sent.
    return user.SendText(BuildGetScreenCmd(RequestSide(w), RequestSide(h)), kScreenRequestWaitMs) >= 0;
}
