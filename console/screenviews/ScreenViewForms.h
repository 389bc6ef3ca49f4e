#pragma once
// The single-screen view and the mosaic together, for the program's
// lifetime: the main window's operations on them (show, close, is shown),
// and the screenshot sink that hands each finished picture to the one that
// is shown, the mosaic first.
//
// Main thread only.

#include "classroom/ScreenShots.h"
#include "console/screenviews/MosaicForm.h"
#include "console/screenviews/ScreenForm.h"

#include <memory>

class ScreenViewForms : public IScreenshotSink {
public:
    explicit ScreenViewForms(ScreenViewServices services);
    ~ScreenViewForms() override;
    ScreenViewForms(const ScreenViewForms&) = delete;
    ScreenViewForms& operator=(const ScreenViewForms&) = delete;

    bool IsScreenViewShown() const;
    bool IsMosaicShown() const;
    // Stops every screen broadcast and closes the mosaic, then opens the
    // single-screen view for user (null: the marked students from the first).
    void ShowScreenView(CKemUser* user);
    // Stops every screen broadcast and closes the single-screen view, then
    // starts the mosaic's cycle over when it is shown, else shows it.
    void ShowMosaic();
    void CloseScreenView();
    void CloseMosaic();

    bool IsMosaicVisible() override;
    bool IsScreenFormVisible() override;
    void ShowMosaicScreenshot(CKemUser* user, const std::string& jpeg) override;
    bool ShowScreenFormScreenshot(CKemUser* user, const std::string& jpeg) override;
    void ShowScreenForm() override;

    TScreenForm& ScreenForm() { return *m_screenForm; }
    TfrmMosaik& Mosaic() { return *m_mosaic; }

private:
    ScreenViewServices m_services;
    std::unique_ptr<TScreenForm> m_screenForm;
    std::unique_ptr<TfrmMosaik> m_mosaic;
};
