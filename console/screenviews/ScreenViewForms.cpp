#include "console/screenviews/ScreenViewForms.h"

ScreenViewForms::ScreenViewForms(ScreenViewServices services)
    : m_services(services),
      m_screenForm(std::make_unique<TScreenForm>(services)),
      m_mosaic(std::make_unique<TfrmMosaik>(services)) {}

ScreenViewForms::~ScreenViewForms() = default;

bool ScreenViewForms::IsScreenViewShown() const { return m_screenForm->IsShown(); }

bool ScreenViewForms::IsMosaicShown() const { return m_mosaic->IsShown(); }

void ScreenViewForms::ShowScreenView(CKemUser* user) {
    if (m_services.stopScreenStreams) m_services.stopScreenStreams();
    CloseMosaic();
    m_screenForm->ShowUser(user);
}

void ScreenViewForms::ShowMosaic() {
    if (m_services.stopScreenStreams) m_services.stopScreenStreams();
    CloseScreenView();
    if (m_mosaic->isVisible()) {
        m_mosaic->RestartCycle();
        return;
    }
    m_mosaic->show();
}

void ScreenViewForms::CloseScreenView() {
    if (m_screenForm->IsShown()) m_screenForm->close();
}

void ScreenViewForms::CloseMosaic() {
    if (m_mosaic->IsShown()) m_mosaic->close();
}

bool ScreenViewForms::IsMosaicVisible() { return m_mosaic->isVisible(); }

bool ScreenViewForms::IsScreenFormVisible() { return m_screenForm->isVisible(); }

void ScreenViewForms::ShowMosaicScreenshot(CKemUser* user, const std::string& jpeg) {
    m_mosaic->ShowScreenshot(user, jpeg);
}

bool ScreenViewForms::ShowScreenFormScreenshot(CKemUser* user, const std::string& jpeg) {
    return m_screenForm->ShowScreenshot(user, jpeg);
}

void ScreenViewForms::ShowScreenForm() { m_screenForm->show(); }
