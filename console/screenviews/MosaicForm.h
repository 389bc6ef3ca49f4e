#pragma once
// The mosaic: the desktops of all students marked for viewing as tiles side
// by side, each asked for a picture of exactly its size, one tile at a time,
// cycle after cycle. A double click on a tile shows it over the whole window
// and back. Created with the program and hidden, never freed, when it
// closes.
//
// Main thread only: finished pictures reach ShowScreenshot as copies queued
// by the screenshot hand-over.

#include "console/screenviews/AwaitedAnswer.h"
#include "console/screenviews/MosaicCycle.h"
#include "console/screenviews/MosaicTiles.h"
#include "console/screenviews/ScreenViewRules.h"
#include "console/screenviews/ViewStudents.h"
#include "console/views/ConsoleViews.h"

#include <QSize>
#include <QWidget>

#include <memory>
#include <string>

class QTimer;

class TfrmMosaik : public QWidget, public IMosaicView, private IMosaicCycleHost {
public:
    // decoder: DecodeJpegImage unless a test puts its own.
    explicit TfrmMosaik(ScreenViewServices services, QWidget* parent = nullptr, JpegDecodeQueue::Decoder decoder = {});
    ~TfrmMosaik() override;

    // A finished picture of user for his tile. Only the answer to the
    // request the cycle waits for moves the cycle on; any other picture (a
    // late answer) just fills its tile.
    void ShowScreenshot(CKemUser* user, const std::string& jpeg) override;
    // user's answer was refused or his connection ended: his tile says so,
    // and when the cycle waits for him it goes on at once.
    void ScreenshotFailed(CKemUser* user) override;
    // Starts the cycle over with a sync of the tiles (when shown).
    void RestartCycle();
    // Set while the form is shown; the student list asks it.
    bool IsShown() const override { return FShown; }
    // Shows the form, whose show starts the cycle, or starts the cycle over
    // when it is shown already.
    void Show() override;
    void Close() override { close(); }

    void Timer1Timer();

    // The client area becomes w x h, and the resize that follows only
    // places the tiles.
    void SetClientSize(int w, int h);

    CPanelWinList& Tiles() { return *FTiles; }
    int32_t CycleIndex() const { return m_cycle.CycleIndex(); }
    // The student whose answer the cycle waits for; null when it waits for
    // none.
    CKemUser* AwaitedStudent() const { return m_asked.Student(); }
    QTimer* Timer() const { return Timer1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void FormClose();

    void SyncTiles() override;
    int TileCount() override;
    bool RequestTile(int index) override;
    void StopTimer() override;
    void StartTimer(int ms) override;

    ScreenViewServices m_services;
    QTimer* Timer1 = nullptr;
    std::unique_ptr<CPanelWinList> FTiles;
    MosaicCycle m_cycle;
    // The student whose picture the cycle waits for; empty once it came or
    // the wait is over.
    AwaitedAnswer m_asked;
    // The answer of the student in his tile, and the end of the wait.
    void AnswerCame(CKemUser* user);
    bool FShown = false;
    // The client size the layout asked for last.
    QSize m_layoutSize;
};
