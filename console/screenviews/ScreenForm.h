#pragma once
// The single-screen view: one student's desktop at a time, refreshed by
// asking his PC for a new screenshot at the size of the picture area. With
// several students marked for viewing it moves on to the next one at every
// refresh, as a slide show. Created with the program and hidden, never
// freed, when it closes.
//
// Main thread only: finished pictures reach ShowScreenshot as copies queued
// by the screenshot hand-over, so the form needs no lock of its own. They
// are decoded on the form's own decode thread, and the refresh goes on when
// the decoded picture is shown.
//
// What is shown is what the caption says: the picture area holds a picture
// of the student the caption names, or none. When the view moves on to
// another student, the last one's picture goes in the same step as his
// name, and leaves the screen before the caption names the next one; the
// area stays empty until the new student's picture comes, or says that
// none comes.

#include "console/screenviews/AwaitedAnswer.h"
#include "console/screenviews/PictureRefusals.h"
#include "console/screenviews/ScreenViewRules.h"
#include "console/screenviews/ViewStudents.h"
#include "console/views/ConsoleViews.h"
#include "ui/JpegDecodeQueue.h"

#include <QImage>
#include <QMainWindow>

#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QTimer;

// Image1: the picture, stretched over the whole area, or without one the
// line that says that the student's pictures fail.
class ScreenImage : public QWidget {
public:
    explicit ScreenImage(QWidget* parent);
    void SetPicture(QImage picture);
    // No picture, no line.
    void ClearPicture();
    // Shown while there is no picture.
    void SetNoPictureLine(QString line);
    const QImage& Picture() const { return m_picture; }
    const QString& NoPictureLine() const { return m_noPictureLine; }
    std::function<void()> onDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    QString m_noPictureLine;
};

class TScreenForm : public QMainWindow, public IScreenView {
public:
    // decoder: DecodeJpegImage unless a test puts its own.
    explicit TScreenForm(ScreenViewServices services, QWidget* parent = nullptr,
                         JpegDecodeQueue::Decoder decoder = {});
    ~TScreenForm() override;

    // The teacher starts viewing one student, or with null the marked ones
    // from the first.
    void ShowUser(CKemUser* user) override;
    // A finished picture of user; false when it could not be taken (the
    // hand-over logs that). Only the answer to the request the view waits
    // for is decoded, shown and starts the next refresh; any other picture
    // (a late answer, or one nobody asked for) is dropped. A picture that
    // cannot be decoded is logged here, with the reason.
    bool ShowScreenshot(CKemUser* user, const std::string& jpeg) override;
    // The answer of user was refused or his connection ended: when the view
    // waits for him, his turn ends at once, as with a picture: the view says
    // that no picture of him comes, and asks the next student after the
    // interval.
    void ScreenshotFailed(CKemUser* user) override;
    // Set while the form is shown; the student list asks it.
    bool IsShown() const override { return FShown; }
    // Shown as it is: a picture arrived for a view that had closed.
    void Show() override { show(); }
    void Close() override { close(); }

    // Handlers of the form, its timer and its menus.
    void Timer1Timer();
    void miTimeClick(QAction* item);
    void miSizeClick(QAction* item);
    void Image1DblClick();
    void Beenden1Click();

    void SetInterval(int32_t ms);
    void SetImageSize(int w, int h);
    void EnterFullScreen();
    void LeaveFullScreen();

    CKemUser* CurrentUser() const { return FCurrentUser.Get(); }
    // The student whose answer the view waits for; null when it waits for
    // none.
    CKemUser* AwaitedStudent() const { return m_asked.Student(); }
    int32_t Interval() const { return FInterval; }
    bool IsFullScreen() const { return FFullScreen; }
    // The area the picture fills, which is the size a picture is asked for.
    PictureSize ImageArea();
    const QImage& Picture() const { return Image1->Picture(); }
    // The line shown in place of a picture; empty when none.
    QString NoPictureText() const { return Image1->Picture().isNull() ? Image1->NoPictureLine() : QString(); }
    // A picture waits for its decode or is being decoded.
    bool Decoding() const { return m_decoder.Pending() > 0; }
    QTimer* Timer() const { return Timer1; }
    QMenu* PopupMenu() const { return PopupMenu1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void FormShow();
    void FormClose();

    bool IsEligible(CKemUser* user);
    bool CheckCurrent();
    void ReleaseUser();
    void NextUser();
    // The students listed after the current one, from the list as it
    // stands now.
    void RememberListedAfter(const std::vector<CKemUserRef>& students);
    void RequestScreenshot();
    // The caption names the current student (or none), and the picture area
    // holds his picture or nothing.
    void NameCurrent();
    void UpdateCaption();
    bool DecodeScreenshot(const std::string& jpeg, CKemUser* user);
    void PictureDecoded(CKemUser* user, JpegImage decoded);
    // The current student's answer will not come or cannot be shown: the
    // view says so, and the show goes on after the interval.
    void TurnFailed(CKemUser* user);
    // The student's pictures fail: without a picture of his in the view,
    // the view says so.
    void ShowNoPicture(CKemUser* user);
    // The interval from an answer to the next request.
    void StartInterval();
    void SaveBounds();

    ScreenViewServices m_services;
    ScreenImage* Image1 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QActionGroup* m_intervals = nullptr;

    // A reference of our own: a guest who leaves the list is freed only when
    // the view lets him go.
    CKemUserRef FCurrentUser;
    // The student whose answer the view waits for (the current one); empty
    // once it came, the wait is over or he was let go.
    AwaitedAnswer m_asked;
    // The size he was asked for.
    PictureSize m_askedSize;
    // The students listed after the current one when his turn began: the
    // show goes on with them when he leaves during his turn, wherever the
    // list then puts his row.
    std::vector<CKemUserRef> m_listedAfter;
    // The student the caption names: Image1 holds his picture or none.
    CKemUserRef m_named;
    // His name as the caption gives it, taken while he is logged on, so that
    // the caption and the line in place of his picture go on naming him
    // after his connection ended took his names from his row.
    std::string m_namedText;
    JpegDecodeQueue m_decoder;
    RefusedPictureLog m_refusals;
    int32_t FInterval = kDefaultInterval;
    ViewBounds FSaved{0, 0, kScreenSavedDefaultWidth, kScreenSavedDefaultHeight};
    bool FFullScreen = false;
    bool FShown = false;
};
