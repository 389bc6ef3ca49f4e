/*
 * Checks the hint text the student list presenter gives for a row and column in each of its four
 * tabs. HintTest rebuilds the tab's columns over a list that holds only the all-row, then builds a
 * fresh row from the given user and asks Hint about it. Each case first sets the state the hint
 * reads: the user's flags, whether the view windows are shown, the share state, the
 * active-transfer count and the user's file list. Hint returns an optional: an empty string and no
 * value at all are different outcomes, and both are checked.
 */
#include "console/studentlist/StudentListPresenter.h"

#include "tests/console/studentlist/StudentListPresenterFixture.h"
#include "tests/support/TransferStates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using orvtest::MakeUser;
using orvtest::UserFields;

class HintTest : public orvtest::StudentListPresenterFixture {
protected:
    // Seven users cover the kinds of rows: the all-row, a plain student, a protected one, an
    // absent one, an accepted one, and two computer-only entries with no name. Only the all-row
    // goes into rows, so the column widths that Build measures come from it alone.
    void SetUp() override {
        all = MakeUser({.name = "Alle", .pc = "Computer", .isAll = true});
        plain = MakeUser({.name = "Meier", .vorname = "Jörg", .pc = "PC01"});
        guarded = MakeUser({.name = "Özdemir", .vorname = "Ali", .pc = "PC02", .isProtected = true});
        absent = MakeUser({.name = "Weg", .vorname = "Jana", .pc = "PC03", .loggedOn = false});
        accepted = MakeUser({.name = "Gast", .vorname = "Tom", .pc = "PC04", .accepted = true});
        // The two computer-only entries differ only in the MAC, which is what the system tab's
        // wake column tests.
        roomOff = MakeUser({.pc = "R07", .loggedOn = false, .computerOnly = true});
        roomMac = MakeUser({.pc = "R08", .loggedOn = false, .computerOnly = true, .mac = "00:11:22:33:44:55"});
        rows.push_back(MakeStudentRow(*all, NameStyle::Full));
    }
    // Build runs on each call so the case's tab takes effect. The row is made again from the
    // user's current fields, so flags set just before the call are seen. A null user passes a null
    // row straight to Hint.
    std::optional<std::string> HintOf(int tab, CKemUser* user, int column) {
        Build(tab);
        if (!user) return presenter.Hint(nullptr, column);
        const StudentRow row = MakeStudentRow(*user, NameStyle::Full);
        return presenter.Hint(&row, column);
    }

    // Test tables take raw pointers to these users through Get(); the flags set through them
    // persist across cases of the same test.
    CKemUserRef all, plain, guarded, absent, accepted, roomOff, roomMac;
};

// Texts shared by all tabs: a null row, an absent user, the name column 0, and column -1, which
// gives the same name text as column 0.
TEST_F(HintTest, CommonTextsForNoEntryAbsentAndNameColumn) {
    // With the exam flag set, the protected user's name hint shows "Klausurmodus" in place of the
    // protection state.
    guarded->SetBlockFlag(kLockKlausur, true);
    struct Case {
        int tab;
        CKemUser* user;
        int column;
        std::string text;
    };
    const Case cases[] = {
        {0, nullptr, 1, ""},
        {1, absent.Get(), 2, "\"Jana Weg\" ist nicht angemeldet"},
        {0, plain.Get(), 0, "Jörg Meier - Schutz ist aus"},
        {2, plain.Get(), -1, "Jörg Meier - Schutz ist aus"},
        {1, guarded.Get(), 0, "Ali Özdemir - Klausurmodus"},
        {0, all.Get(), 0, ""},
        {3, nullptr, 0, ""},
    };
    // value_or turns a missing result into "<unchanged>", so every case here must return a value,
    // even where that value is empty.
    for (const Case& c : cases) EXPECT_EQ(c.text, HintOf(c.tab, c.user, c.column).value_or("<unchanged>"));
    // On tab 3, a null row at column 2 yields no value, while the same null row at column 0 yields
    // an empty string.
    EXPECT_FALSE(HintOf(3, nullptr, 2).has_value());
}

// Locks tab: columns 1 to 7 name the lock target, and the action word follows that lock's current
// flag. The set printer flag gives "entsperren" and the set exam flag on the all-row gives
// "ausschalten". The all-row reads "bei allen" instead of the quoted name, and only the PC column
// adds the protection state. For the unprotected user, columns 4 and 7 fall back to the name hint.
TEST_F(HintTest, LocksTabJoinsWordTargetAndAction) {
    plain->SetBlockFlag(kLockPrinter, true);
    all->SetBlockFlag(kLockKlausur, true);
    struct Case {
        CKemUser* user;
        int column;
        std::string text;
    };
    const Case cases[] = {
        {plain.Get(), 1, "PC von \"Jörg Meier\" sperren  (Schutz ist aus)"},
        {guarded.Get(), 1, "PC von \"Ali Özdemir\" sperren  (Schutz ist ein)"},
        {plain.Get(), 2, "Drucker von \"Jörg Meier\" entsperren"},
        {plain.Get(), 3, "Sound von \"Jörg Meier\" sperren"},
        {plain.Get(), 4, "Jörg Meier - Schutz ist aus"},
        {plain.Get(), 7, "Jörg Meier - Schutz ist aus"},
        {guarded.Get(), 4, "CD/DVD/Floppy von \"Ali Özdemir\" sperren"},
        {guarded.Get(), 5, "USB von \"Ali Özdemir\" sperren"},
        {guarded.Get(), 6, "Internet von \"Ali Özdemir\" sperren"},
        {guarded.Get(), 7, "Klausurmodus von \"Ali Özdemir\" einschalten"},
        {all.Get(), 1, "PC bei allen sperren"},
        {all.Get(), 7, "Klausurmodus bei allen ausschalten"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, HintOf(0, c.user, c.column).value());
}

// Desktop tab. Column 1 follows the row user's ScreenSend. On the all-row, columns 2 and 3 follow
// whether the screen or mosaic window is shown; on a student row both follow ScreenView. Column 4
// follows ScreenTcp on a student row and is empty on the all-row.
TEST_F(HintTest, DesktopTabTexts) {
    struct Case {
        CKemUser* user;
        int column;
        bool send, view, tcp, viewShown, mosaicShown;
        std::string text;
    };
    const Case cases[] = {
        {all.Get(), 1, false, false, false, false, false, "Lehrer-Bildschirm an Alle senden"},
        {all.Get(), 1, true, false, false, false, false, "Senden an Alle beenden"},
        {plain.Get(), 1, false, false, false, false, false, "Bildschirm von \"Jörg Meier\" an Alle senden"},
        {plain.Get(), 1, true, false, false, false, false, "Senden an Alle beenden"},
        {all.Get(), 2, false, false, false, true, false, "Bildschirmeinsicht von allen beenden"},
        {all.Get(), 2, false, false, false, false, false, "Bildschirmeinsicht von allen starten"},
        {plain.Get(), 2, false, true, false, false, false, "Bildschirmeinsicht von \"Jörg Meier\" beenden"},
        {plain.Get(), 2, false, false, false, true, false, "Bildschirmeinsicht von \"Jörg Meier\" starten"},
        {all.Get(), 3, false, false, false, false, true, "Mosaikdarstellung von allen beenden"},
        {all.Get(), 3, false, false, false, false, false, "Mosaikdarstellung von allen starten"},
        {plain.Get(), 3, false, true, false, false, false, "Mosaikdarstellung von \"Jörg Meier\" beenden"},
        {plain.Get(), 3, false, false, false, false, false, "Mosaikdarstellung von \"Jörg Meier\" starten"},
        {all.Get(), 4, false, false, false, false, false, ""},
        {plain.Get(), 4, false, false, true, false, false, "Bildschirmeinsicht beenden"},
        {plain.Get(), 4, false, false, false, false, false, "Bildschirm von \"Jörg Meier\" einsehen"},
    };
    // The users and windows are shared across iterations and never reset, so each case spells out
    // all five flags.
    for (const Case& c : cases) {
        c.user->ScreenSend = c.send;
        c.user->ScreenView = c.view;
        c.user->ScreenTcp = c.tcp;
        viewWindows.screen->shown = c.viewShown;
        viewWindows.mosaic->shown = c.mosaicShown;
        EXPECT_EQ(c.text, HintOf(1, c.user, c.column).value());
    }
}

// Files tab. With transferActive nonzero, column 1 reports the transfer instead of offering to
// enable or disable it. Column 2 follows mainCommands.shareOpen on the all-row and the user's
// ShareOpen on a student row. Column 3 is empty for the all-row and for an unselected student;
// otherwise it follows the file list, where 57 done of 100 gives 57%.
TEST_F(HintTest, FilesTabTexts) {
    struct Case {
        CKemUser* user;
        int column;
        bool selected, share, shareOpen, cancel;
        int64_t total, done;
        int32_t transferActive;
        std::string text;
    };
    const Case cases[] = {
        {all.Get(), 1, true, false, false, false, 0, 0, 0, "Dateitransfer für alle Schüler deaktivieren"},
        {all.Get(), 1, false, false, false, false, 0, 0, 0, "Dateitransfer für alle Schüler aktivieren"},
        {plain.Get(), 1, true, false, false, false, 0, 0, 0, "Dateitransfer für \"Jörg Meier\" deaktivieren"},
        {plain.Get(), 1, false, false, false, false, 0, 0, 0, "Dateitransfer für \"Jörg Meier\" aktivieren"},
        {all.Get(), 1, true, false, false, false, 0, 0, 1, "Dateitransfer aktiv"},
        {plain.Get(), 1, true, false, false, false, 0, 0, 1, "Dateitransfer mit \"Jörg Meier\" aktiv"},
        {plain.Get(), 1, false, false, false, false, 0, 0, 1, "Dateitransfer mit \"Jörg Meier\" nicht aktiv"},
        {all.Get(), 2, true, false, true, false, 0, 0, 0, "Netzwerkfreigabe für alle Schüler schließen"},
        {all.Get(), 2, true, false, false, false, 0, 0, 0, "Netzwerkfreigabe für alle Schüler öffnen"},
        {plain.Get(), 2, true, true, true, false, 0, 0, 0, "Netzwerkfreigabe für \"Jörg Meier\" schließen"},
        {plain.Get(), 2, true, false, true, false, 0, 0, 0, "Netzwerkfreigabe für \"Jörg Meier\" öffnen"},
        {all.Get(), 3, true, false, false, false, 0, 0, 0, ""},
        {plain.Get(), 3, false, false, false, false, 100, 50, 0, ""},
        {plain.Get(), 3, true, false, false, true, 100, 50, 0, "Dateitransfer von \"Jörg Meier\" abgebrochen"},
        {plain.Get(), 3, true, false, false, false, 100, 57, 0, "Dateitransfer von \"Jörg Meier\"  57% OK"},
        {plain.Get(), 3, true, false, false, false, 0, 0, 0, "Transferfortschritt von \"Jörg Meier\""},
    };
    orvtest::TransferStates transfers;
    for (const Case& c : cases) {
        c.user->TransferSelected = c.selected;
        c.user->ShareOpen = c.share;
        // Each case puts the file list into its own state (cancelled, running, or cleared) so that
        // nothing from the previous case remains.
        if (c.cancel) {
            transfers.Cancelled(*c.user->FileList, c.total, c.done);
        } else if (c.total > 0) {
            transfers.Distribution(*c.user->FileList, c.total, c.done);
        } else {
            c.user->FileList->Clear();
        }
        mainCommands.shareOpen = c.shareOpen;
        host.transferActive = c.transferActive;
        EXPECT_EQ(c.text, HintOf(2, c.user, c.column).value());
    }
}

// A failed transfer says so, with the number of files, also for a student
// whose connection it lost; his other cells still say he is gone.
TEST_F(HintTest, AFailedTransferSaysSoAlsoForAStudentWhoIsGone) {
    orvtest::TransferStates transfers;
    // 50 of 100 transferred when the connection dropped: the progress column reports one failed
    // file.
    transfers.ConnectionLost(*plain->FileList, 100, 50);
    EXPECT_EQ("Dateitransfer von \"Jörg Meier\" fehlgeschlagen: 1 Datei(en)", HintOf(2, plain.Get(), 3).value());
    // Marking the user not connected changes column 1 to the absent text but leaves the failure
    // text in column 3.
    plain->State = kUserNotConnected;
    EXPECT_EQ("Dateitransfer von \"Jörg Meier\" fehlgeschlagen: 1 Datei(en)", HintOf(2, plain.Get(), 3).value());
    EXPECT_EQ("\"Jörg Meier\" ist nicht angemeldet", HintOf(2, plain.Get(), 1).value());
    // With the file list cleared, nothing is left to report, and column 3 shows the absent text
    // too.
    plain->FileList->Clear();
    EXPECT_EQ("\"Jörg Meier\" ist nicht angemeldet", HintOf(2, plain.Get(), 3).value());
}

// System tab. Column 1 has no hint. Column 2 offers to take in accepted users and to remove
// others, including absent ones. Column 3 speaks only to the all-row and computer-only entries,
// whose text depends on whether a MAC is known. Columns 4 to 6 and column 0 give the absent text
// for absent users.
TEST_F(HintTest, SystemTabTextsAlsoForAbsentEntries) {
    struct Case {
        CKemUser* user;
        int column;
        std::string text;
    };
    const Case cases[] = {
        {all.Get(), 1, ""},
        {absent.Get(), 1, ""},
        {all.Get(), 2, "Alle Schüler in Klasse/Kurs übernehmen oder entfernen"},
        {accepted.Get(), 2, "\"Tom Gast\" in Klasse/Kurs übernehmen"},
        {absent.Get(), 2, "\"Jana Weg\" aus Klasse/Kurs entfernen"},
        {all.Get(), 3, "Alle Schüler-PC einschalten"},
        {plain.Get(), 3, ""},
        {roomMac.Get(), 3, "PC \"R08\" Einschalten"},
        {roomOff.Get(), 3, "PC \"R07\" MAC unbekannt"},
        {absent.Get(), 3, ""},
        {all.Get(), 4, "Alle Schüler-PC trennen"},
        {plain.Get(), 4, "\"Jörg Meier\" trennen"},
        {absent.Get(), 4, "\"Jana Weg\" ist nicht angemeldet"},
        {all.Get(), 5, "Alle Schüler-PC neu starten"},
        {plain.Get(), 5, "PC von \"Jörg Meier\" neu starten"},
        {absent.Get(), 5, "\"Jana Weg\" ist nicht angemeldet"},
        {all.Get(), 6, "Alle Schüler-PC ausschalten"},
        {plain.Get(), 6, "PC von \"Jörg Meier\" ausschalten"},
        {absent.Get(), 6, "\"Jana Weg\" ist nicht angemeldet"},
        {absent.Get(), 0, "\"Jana Weg\" ist nicht angemeldet"},
    };
    // The column is streamed into the failure message, since several cases share a user.
    for (const Case& c : cases) EXPECT_EQ(c.text, HintOf(3, c.user, c.column).value()) << c.column;
}

}  // namespace
