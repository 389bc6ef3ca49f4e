/*
 * Shows the mosaic window of student screens and acts as the host of its MosaicCycle, whose steps
 * run from the single-shot Timer1. RequestTile records the student it waits for in m_asked. A
 * picture or a failure ends that wait through AnswerCame and moves the cycle on, but only for the
 * awaited student. Timer1Timer ends an unanswered wait, marks the tile failed and lets the tile's
 * pacing turn the student silent. Showing and closing restore and store the window bounds in the
 * view settings.
 */
#include "console/screenviews/MosaicForm.h"

#include "base/Logger.h"
#include "console/screenviews/ScreenViewRules.h"
#include "console/screenviews/ScreenViewTexts.h"
#include "console/screenviews/ViewWindow.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include <utility>

namespace {

const QColor kCream(255, 251, 240);

}  // namespace

TfrmMosaik::TfrmMosaik(ScreenViewServices services, QWidget* parent, JpegDecodeQueue::Decoder decoder)
    : QWidget(parent), m_services(std::move(services)), m_cycle(*this) {
    setObjectName(kMosaicFormName);
    setWindowFlag(Qt::Window);
    setWindowTitle(QString::fromUtf8(kMosaicCaption));
    setMinimumSize(kMosaicMinWidth, kMosaicMinHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kCream);
    setPalette(colours);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Single-shot, so each step restarts it with that step's own interval.
    Timer1->setSingleShot(true);
    Timer1->setInterval(kTileWaitMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    FTiles = std::make_unique<CPanelWinList>(this, std::move(decoder));
    setGeometry(SettingDefaultInt(settings::MosaikShowX), SettingDefaultInt(settings::MosaikShowY),
                SettingDefaultInt(settings::MosaikShowW), SettingDefaultInt(settings::MosaikShowH));
}

TfrmMosaik::~TfrmMosaik() {
    // The tiles go before the window that is their parent.
    FTiles.reset();
}

void TfrmMosaik::ShowScreenshot(CKemUser* user, const std::string& jpeg) {
    if (user == nullptr) return;
    // One picture per request: what he sends after it is refused until he
    // is asked again.
    user->ScreenShotBreak = true;
    if (!isVisible()) return;
    if (TPanelWin* tile = FTiles->FindTile(user)) {
        tile->Pacing().Answered();
        // A student who is no longer logged on gets an empty picture instead of the one he sent.
        tile->LoadScreenshot(user->State == kUserLoggedOn ? jpeg : std::string());
    }
    // This runs even when no tile matches, so an awaited student who has left still ends the wait.
    AnswerCame(user);
}

void TfrmMosaik::ScreenshotFailed(CKemUser* user) {
    if (user == nullptr) return;
    user->ScreenShotBreak = true;
    if (!isVisible()) return;
    if (TPanelWin* tile = FTiles->FindTile(user)) {
        tile->Pacing().Answered();
        tile->MarkFailed();
    }
    AnswerCame(user);
}

void TfrmMosaik::AnswerCame(CKemUser* user) {
    // Take is true only for the awaited student, so other or late pictures never start a second
    // request beside the running one.
    if (m_asked.Take(user)) m_cycle.RequestNextTile();
}

void TfrmMosaik::Show() {
    if (isVisible()) {
        RestartCycle();
        return;
    }
    // show() triggers showEvent, which loads the bounds and restarts the cycle.
    show();
}

void TfrmMosaik::RestartCycle() {
    if (isVisible()) m_cycle.Restart();
}

void TfrmMosaik::Timer1Timer() {
    Timer1->stop();
    // The wait is over: a picture that still comes only fills its tile.
    const CKemUserRef missed = m_asked.Drop();
    // missed is empty when nobody was awaited, for example after a silent student's request.
    // MissedAnswer is true only on the first miss, so the warning is logged once per silence.
    if (TPanelWin* tile = missed ? FTiles->FindTile(missed.Get()) : nullptr) {
        tile->MarkFailed();
        if (tile->Pacing().MissedAnswer()) {
            LogWarning("TfrmMosaik: no answer from %s within %d ms; asked in every %dth cycle only until he answers",
                       FirstNameNameOf(*tile->User()).c_str(), kTileWaitMs, kSilentAskEvery);
        }
    }
    // A hidden window stops the cycle here, because no timer is started.
    if (isVisible()) m_cycle.RequestNextTile();
}

void TfrmMosaik::SetClientSize(int w, int h) {
    const QSize wanted(w, h);
    // The requested size is recorded so resizeEvent can tell this resize from one the window
    // system makes.
    m_layoutSize = wanted;
    if (size() != wanted) resize(wanted);
}

void TfrmMosaik::SyncTiles() { FTiles->SyncTiles(); }
int TfrmMosaik::TileCount() { return FTiles->Count(); }
bool TfrmMosaik::RequestTile(int index) {
    // Any earlier wait is dropped so that a stale answer cannot advance the cycle.
    m_asked.Drop();
    TPanelWin* tile = FTiles->At(index);
    // A silent student who is not yet due is not asked and costs no wait.
    if (tile == nullptr || !tile->Pacing().TakeTurn()) return false;
    if (!FTiles->RequestTile(index)) {
        tile->MarkFailed();
        return false;
    }
    // A silent student is asked, but the others do not wait for him.
    if (!tile->Pacing().WaitForAnswer()) return false;
    m_asked.Await(tile->User());
    return true;
}
void TfrmMosaik::StopTimer() { Timer1->stop(); }
void TfrmMosaik::StartTimer(int ms) { Timer1->start(ms); }

void TfrmMosaik::FormShow() {
    FShown = true;
    const ViewBounds wanted{ReadViewSetting(m_services, settings::MosaikShowX),
                            ReadViewSetting(m_services, settings::MosaikShowY),
                            ReadViewSetting(m_services, settings::MosaikShowW),
                            ReadViewSetting(m_services, settings::MosaikShowH)};
    // The stored bounds are fitted to a desktop with the mosaic's minimum size.
    SetOuterBounds(*this, PlaceOnDesktop(wanted, kMosaicMinWidth, kMosaicMinHeight, DesktopFor(*this, wanted)));
}

void TfrmMosaik::FormClose() {
    FShown = false;
    // The timer and the wait are ended first, so no step or answer touches the tiles that are
    // cleared next.
    Timer1->stop();
    m_asked.Drop();
    FTiles->Clear();
    const ViewBounds bounds = OuterBounds(*this);
    WriteViewSetting(m_services, settings::MosaikShowX, bounds.left);
    WriteViewSetting(m_services, settings::MosaikShowY, bounds.top);
    WriteViewSetting(m_services, settings::MosaikShowW, bounds.width);
    WriteViewSetting(m_services, settings::MosaikShowH, bounds.height);
    // Both callbacks are optional.
    if (m_services.clearViewFlags) m_services.clearViewFlags();
    if (m_services.refreshList) m_services.refreshList();
}

void TfrmMosaik::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FShown limits loading and the restart to the first show after a close, not every re-show.
    if (event->spontaneous() || FShown) return;
    FormShow();
    RestartCycle();
}

void TfrmMosaik::closeEvent(QCloseEvent* event) {
    if (FShown) FormClose();
    event->accept();
}

void TfrmMosaik::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize that the layout asked for only places the tiles: a window
    // system that adjusts the size must not start a loop of layouts.
    FTiles->Arrange(event->size() != m_layoutSize);
}
