// Names that look like markup, as students, folders, the store and the
// system configuration give them, through the console's windows beside the
// main window: the mosaic's tiles, the folder chooser over local folders and
// over the store, the store's file dialog, the computer chooser, the room
// configuration (also the Kv mode's), the message boxes, the wait window and
// the splash. Each real window shows the
// characters as given and loads nothing, with the first wall alone and then
// with the guard the program runs with.
#include "console/dialogs/ChoosePcDialog.h"
#include "console/dialogs/KvRoomConfigDialog.h"
#include "console/files/FolderSource.h"
#include "console/files/SelectDirDialog.h"
#include "console/screenviews/MosaicTile.h"
#include "console/startup/Splash.h"
#include "console/webweaver/StoreFileDialog.h"
#include "console/webweaver/StoreFolderSource.h"
#include "schooldata/MessageBoxes.h"
#include "tests/support/FakeRoomConfigStore.h"
#include "tests/support/FakeStore.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/HostileText.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ShownTitle.h"
#include "tests/support/TempDir.h"
#include "ui/PlainText.h"
#include "ui/QtMessageBoxPresenter.h"
#include "ui/WaitWindow.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

const std::string kRoot = WebWeaverStoreAddress("ww.schule.de", "anna", "");

// One place of the console that shows outside text: show puts the text
// into its real window and returns what the window shows of it.
struct Place {
    const char* where;
    bool fileName;  // a file or folder name: it holds no "/"
    std::function<QString(const QString&)> show;
};

class ConsoleNamesTest : public ::testing::Test {
protected:
    void SetUp() override { store.AddAccount(kRoot, "anna", "pw"); }
    void TearDown() override { RemoveMarkupGuard(); }

    std::unique_ptr<IStoreSession> OpenStore() {
        std::unique_ptr<IStoreSession> session;
        EXPECT_TRUE(store.Open(kRoot, "anna", "pw", session).Ok());
        return session;
    }

    // For the modal window's exec that follows: once it shows and is
    // ready, look reads it and closes it. A window that shows but never
    // gets ready is closed after thirty seconds, failing the test.
    template <typename Window>
    static void WhileShown(Window& window, const std::function<void()>& look,
                           std::function<bool()> ready = [] { return true; }) {
        auto* poll = new QTimer(&window);
        auto* clock = new QElapsedTimer();
        clock->start();
        QObject::connect(poll, &QTimer::timeout, &window, [&window, look, ready, poll, clock] {
            if (!window.isVisible()) return;
            const bool late = clock->elapsed() > 30000;
            if (!ready() && !late) return;
            poll->stop();
            poll->deleteLater();
            delete clock;
            if (late) ADD_FAILURE() << "the window did not get ready";
            else look();
            window.reject();
        });
        poll->start(10);
    }

    static QString ChooserPath(TfrmSelectDir& chooser) {
        return orvtest::ShownLabelText(*chooser.findChild<QLabel*>("StatusPanel0"));
    }
    static QString CurrentFolder(TfrmSelectDir& chooser) {
        const QTreeWidgetItem* item = chooser.findChild<QTreeWidget*>("DirectoryListBox")->currentItem();
        return item != nullptr ? item->text(0) : QString();
    }

    QApplication& app = orvtest::GuiApplication();  // before any widget
    orvtest::TempDir dir;
    orvtest::FakeStore store;
    orvtest::RecordingMessageBoxes boxes;
    orvtest::ScriptedFileDialogs files;
};

TEST_F(ConsoleNamesTest, EveryWindowShowsNamesAsGivenAndLoadsNothing) {
    QWidget mosaic;
    mosaic.resize(400, 300);
    mosaic.show();
    const Place places[] = {
        {"mosaic tile", false, [&](const QString& name) {
             JpegDecodeQueue decoder(1, "test-decode");
             TPanelWin tile(&mosaic, nullptr, name.toStdString(), decoder);
             tile.SetTileBounds(0, 0, 320, 240);
             tile.show();
             tile.grab();  // draws the name above the picture
             return orvtest::ShownToolTip(tile, QPoint(100, 100));
         }},
        {"folder chooser", true, [&](const QString& name) {
             dir.MakeFolder(name.toStdString());
             LocalFolderSource local;
             TfrmSelectDir chooser(local);
             chooser.FDirectory = dir.Path(name.toStdString());
             QString path, folder;
             WhileShown(chooser, [&] {
                 path = ChooserPath(chooser);
                 folder = CurrentFolder(chooser);
             });
             chooser.Execute(false);
             EXPECT_EQ(path, QString::fromStdString(dir.Path(name.toStdString())));
             return folder;
         }},
        {"store folder chooser", true, [&](const QString& name) {
             store.AddFolder(kRoot + "/" + PercentEncodeSegment(name.toStdString()));
             const std::unique_ptr<IStoreSession> session = OpenStore();
             StoreFolderSource remote(*session, {});
             TfrmSelectDir chooser(remote);
             chooser.FDirectory = name.toStdString();
             QString path, folder;
             WhileShown(chooser, [&] {
                 path = ChooserPath(chooser);
                 folder = CurrentFolder(chooser);
             });
             chooser.Execute(false);
             EXPECT_TRUE(path.endsWith(name)) << path.toStdString();
             return folder;
         }},
        {"store file dialog", true, [&](const QString& name) {
             const std::string folder = kRoot + "/" + PercentEncodeSegment(name.toStdString());
             store.AddFolder(folder);
             store.AddFile(folder + "/" + PercentEncodeSegment(name.toStdString()), "x");
             const std::unique_ptr<IStoreSession> session = OpenStore();
             TStoreFileDialog dialog(*session, "Dateien austeilen");
             QString shownFolder, shownFile;
             auto* list = dialog.findChild<QListWidget*>("lvFiles");
             WhileShown(
                 dialog,
                 [&] {
                     emit list->itemDoubleClicked(list->findItems(name, Qt::MatchExactly).front());
                     shownFolder = orvtest::ShownLabelText(*dialog.findChild<QLabel*>("lbFolder"));
                     // "..", then the file.
                     if (list->count() == 2) shownFile = list->item(1)->text();
                 },
                 [&] { return !list->findItems(name, Qt::MatchExactly).isEmpty(); });
             dialog.Choose();
             EXPECT_EQ(shownFolder, QStringLiteral("/") + name);
             return shownFile;
         }},
        {"computer chooser", false, [&](const QString& name) {
             TfrmChoosePC chooser(files, [this] { return dir.path(); });
             std::vector<std::string> computers{name.toStdString()};
             QString caption, computer;
             WhileShown(chooser, [&] {
                 caption = orvtest::ShownTitle(chooser);
                 computer = chooser.findChild<QListWidget*>("LMDCheckListBox1")->item(0)->text();
             });
             chooser.Choose(name.toStdString(), computers);
             EXPECT_EQ(computer, name);
             return caption;
         }},
        {"room configuration", false, [&](const QString& name) {
             orvtest::FakeRoomConfigStore room;
             room.AddComputer(name.toStdString(), "", false);
             TfrmKvRoomConfig dialog(files, [] { return std::string("/opt/orv"); });
             dialog.SetStore(&room);
             QString computer;
             WhileShown(dialog, [&] { computer = dialog.findChild<QListWidget*>("ListBox1")->item(0)->text(); });
             dialog.ShowAt(40, 30);
             return computer;
         }},
        {"message box", false, [&](const QString& name) {
             const std::string text = "Die Schule <" + name.toStdString() + "> ist bereits vorhanden.";
             std::unique_ptr<QMessageBox> box = QtMessageBoxPresenter::BuildBox({name.toStdString(), text, kMbOk});
             box->show();
             QCoreApplication::processEvents();
             // The box lays a long text out in rows, broken at a blank (which
             // goes) or at any character: its characters are the text's.
             const auto squeezed = [](QString rows) { return rows.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')); };
             const QString shown = orvtest::ShownLabelText(*box->findChild<QLabel*>("qt_msgbox_label"));
             EXPECT_EQ(squeezed(shown), squeezed(QString::fromStdString(text)));
             return orvtest::ShownTitle(*box);
         }},
        {"wait window", true, [&](const QString& name) {
             // As the store's export names the file it sends.
             auto wait = ShowWaitWindow(0, 0, "Datei 1 von 1", "Sende Datei '%s'...",
                                        EscapedMarkup(name).toStdString().c_str());
             const QString shown = orvtest::ShownLabelText(*wait->findChild<QLabel*>("lbTop"));
             WaitAndFree(std::move(wait));
             const QString before = QStringLiteral("Sende Datei '");
             const QString after = QStringLiteral("'...");
             EXPECT_TRUE(shown.startsWith(before) && shown.endsWith(after)) << shown.toStdString();
             return shown.mid(before.size()).chopped(after.size());
         }},
        {"splash", false, [&](const QString& name) {
             ShowSplash("Lehrer");
             ShowSplashProgress(name.toStdString());
             const QString shown = orvtest::ShownLabelText(*frmSplash->lblProgress);
             CloseSplash();
             return shown;
         }},
    };
    orvtest::ForBothWalls([&](const std::vector<QString>& names) {
        for (const Place& place : places) {
            for (const QString& name : names) {
                if (place.fileName && name.contains(QLatin1Char('/'))) continue;
                EXPECT_EQ(place.show(name), name) << place.where << ": " << name.toStdString();
            }
        }
    });
}

}  // namespace
