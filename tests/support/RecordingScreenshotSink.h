#pragma once
// Stands in for the two screen views: records every finished picture it is
// handed, with the view it went to, and every answer that failed. Called on the main thread only (the test
// thread, which pumps the invoker).

#include "classroom/KemUser.h"
#include "classroom/ScreenShots.h"

#include <string>
#include <vector>

class RecordingScreenshotSink : public IScreenshotSink {
public:
    struct Picture {
        CKemUserRef user;
        std::string bytes;
        bool mosaic = false;
    };

    bool IsMosaicVisible() override { return mosaicVisible; }
    bool IsScreenFormVisible() override { return formVisible; }
    void ShowMosaicScreenshot(CKemUser* user, const std::string& jpeg) override {
        pictures.push_back({CKemUserRef::Share(user), jpeg, true});
    }
    bool ShowScreenFormScreenshot(CKemUser* user, const std::string& jpeg) override {
        pictures.push_back({CKemUserRef::Share(user), jpeg, false});
        return formAccepts;
    }
    void ShowScreenForm() override { ++formShown; }
    void ScreenshotFailed(CKemUser* user) override { failures.push_back(CKemUserRef::Share(user)); }

    bool mosaicVisible = false;
    bool formVisible = true;
    bool formAccepts = true;
    int formShown = 0;
    std::vector<Picture> pictures;
    std::vector<CKemUserRef> failures;
};
