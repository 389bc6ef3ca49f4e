/*
 * Builds the Kv mode's student list from the room and starts its session. LoadKvRoomList refills
 * glbKemUserList with row 0 and the room's computers. StartKvMode calls it, gives the room dialog
 * one chance when only row 0 came back, then sets the share state, starts the service and closes
 * the splash, in that order.
 */
#include "console/lockbar/KvModeStart.h"

#include "classroom/KemUserList.h"
#include "console/lockbar/LockBarTexts.h"
#include "console/mainwindow/MainController.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "console/startup/Splash.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"

namespace {

constexpr int kFirstLockType = 1;
constexpr int kLastBarLockType = 6;
// The room dialog opens this far right of and below the splash window.
constexpr int kRoomDialogOffset = 10;

}  // namespace

int LoadKvRoomList() {
    if (glbKemUserList == nullptr) return 0;
    CKemUserList& list = *glbKemUserList;
    list.Clear();
    // Row 0 stands for all students and takes the system defaults for lock types 1 to 6, the types
    // the bar's lock buttons use.
    CKemUserRef all = list.AddOrUpdate(kAllRowName, "", "", kAllRowComputer);
    if (all) {
        all->IsAll = true;
        all->State = kUserLoggedOn;
        for (int type = kFirstLockType; type <= kLastBarLockType; ++type)
            all->SetBlockFlag(type, GetSystemLockDefault(LockSettingKey(type)));
    }
    AddRoomComputers();
    if (list.Count() > 1) list.Sort();
    return list.Count();
}

bool StartKvMode(IKvStartSteps& steps) {
    int count = LoadKvRoomList();
    // A count of 1 is row 0 alone, so the room has no computer yet; a count of 0 (no list) skips
    // the dialog and ends at the null check below.
    if (count == 1) {
        int top = 0;
        int left = 0;
        GetSplashPosition(top, left);
        steps.ShowRoomConfig(top + kRoomDialogOffset, left + kRoomDialogOffset);
        count = LoadKvRoomList();
        if (count == 1) {
            ErrorBox(kNoKvComputers, true);
            return false;
        }
    }
    if (glbKemUserList == nullptr) return false;
    glbKemUserList->SetShareState({false, steps.GetNetShareDir(), kShareName, kShareLinkName});
    if (!steps.StartService(steps.SessionRoom())) return false;
    steps.CloseSplash();
    return true;
}
