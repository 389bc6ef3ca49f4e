// The fake must answer as the real client does, so that tests written
// against it hold against the server too.
#include "tests/support/FakeStore.h"

#include "tests/support/TempDir.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

namespace {

// The store's root address for the user anna with no folder; the tests below reach folders and
// files by appending "/" and a percent-encoded segment to it.
const std::string kRoot = WebWeaverStoreAddress("ww.schule.de", "anna", "");

// Each case changes one thing from an open that succeeds: a folder that is missing, a wrong
// password on a folder that exists, a failure planned for one address, or a scheme other than
// https, which gives NotSecure even with the right password.
TEST(FakeStore, OpenChecksScriptThenPasswordThenFolder) {
    orvtest::FakeStore store;
    store.AddAccount(kRoot, "anna", "pw");
    store.AddFolder(kRoot + "/Kurse");
    // Kaputt is never added as a folder, yet opening it gives Transient rather than NotFound, so a
    // planned failure is answered before the folder is looked up.
    store.FailOpen(kRoot + "/Kaputt", StoreError::Transient);
    struct Case {
        std::string address;
        const char* password;
        StoreError error;
    };
    const Case cases[] = {
        {kRoot, "pw", StoreError::None},
        {kRoot + "/Kurse/", "pw", StoreError::None},
        {kRoot + "/Fehlt", "pw", StoreError::NotFound},
        {kRoot + "/Kurse", "falsch", StoreError::RefusedPassword},
        {kRoot + "/Kaputt", "pw", StoreError::Transient},
        {"ftp://ww.schule.de/x", "pw", StoreError::NotSecure},
        {"http://ww.schule.de/webdav.php/anna/storage", "pw", StoreError::NotSecure},
    };
    // A session is handed out only when the open succeeds, whatever the error.
    for (const Case& c : cases) {
        std::unique_ptr<IStoreSession> session;
        EXPECT_EQ(store.Open(c.address, "anna", c.password, session).error, c.error) << c.address;
        EXPECT_EQ(session != nullptr, c.error == StoreError::None);
    }
    // Every open is recorded as an attempt, refused ones included, so seven cases give seven
    // attempts.
    ASSERT_EQ(store.Attempts().size(), std::size(cases));
    // The address opened with a trailing slash is recorded without it.
    EXPECT_EQ(store.Attempts()[1].address, kRoot + "/Kurse");
}

TEST(FakeStore, SessionListsDownloadsUploadsMakesFoldersAndDeletes) {
    orvtest::FakeStore store;
    store.AddAccount(kRoot, "anna", "pw");
    store.AddFolder(kRoot + "/Abgabe");
    // The file is added under its encoded name; the listing below gives it decoded as "Blatt
    // 1.txt", with size 4 from the four bytes of "eins".
    store.AddFile(kRoot + "/Blatt%201.txt", "eins");
    store.RefuseUpload("b.txt", StoreError::Other);
    // The upload to c.txt below reports Other yet leaves a shortened copy: "aaa" is stored as
    // "aa".
    store.StoreShort("c.txt");
    std::unique_ptr<IStoreSession> session;
    ASSERT_TRUE(store.Open(kRoot, "anna", "pw", session).Ok());

    std::vector<StoreEntry> entries;
    // An empty path lists the session's root folder.
    ASSERT_TRUE(session->List("", entries).Ok());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Abgabe");
    EXPECT_EQ(entries[0].kind, StoreEntryKind::Folder);
    EXPECT_EQ(entries[1].name, "Blatt 1.txt");
    EXPECT_EQ(entries[1].size, 4);

    orvtest::TempDir local;
    ASSERT_TRUE(session->Download("Blatt 1.txt", local.Path("b1")).Ok());
    EXPECT_EQ(local.ReadFile("b1"), "eins");
    EXPECT_EQ(session->Download("fehlt.txt", local.Path("x")).error, StoreError::NotFound);

    local.WriteFile("a.txt", "aaa");
    // A backslash in the remote path separates folders just as a slash does.
    EXPECT_TRUE(session->Upload(local.Path("a.txt"), "Abgabe\\a.txt").Ok());
    EXPECT_EQ(store.FileContent(kRoot + "/Abgabe/a.txt"), "aaa");
    EXPECT_EQ(session->Upload(local.Path("a.txt"), "Abgabe/b.txt").error, StoreError::Other);
    EXPECT_EQ(session->Upload(local.Path("a.txt"), "Abgabe/c.txt").error, StoreError::Other);
    EXPECT_EQ(store.FileContent(kRoot + "/Abgabe/c.txt"), "aa");
    // Uploading into a folder that does not exist gives NotFound rather than creating it.
    EXPECT_EQ(session->Upload(local.Path("a.txt"), "Fehlt/a.txt").error, StoreError::NotFound);

    EXPECT_TRUE(session->MakeFolder("Abgabe/Neuer Ordner").Ok());
    // The new folder's blank is stored percent-encoded, as %20.
    EXPECT_TRUE(store.HasFolder(kRoot + "/Abgabe/Neuer%20Ordner"));
    // Making a folder that already exists gives Other, and so does an empty path, which names the
    // root.
    EXPECT_EQ(session->MakeFolder("Abgabe/Neuer Ordner").error, StoreError::Other);
    EXPECT_EQ(session->MakeFolder("Fehlt/x").error, StoreError::NotFound);
    EXPECT_EQ(session->MakeFolder("").error, StoreError::Other);

    // The root cannot be deleted; deleting a folder removes the files inside it too, and after
    // that both a check for the folder and a second delete give NotFound.
    EXPECT_EQ(session->Delete("").error, StoreError::Other);
    EXPECT_TRUE(session->Delete("Abgabe").Ok());
    EXPECT_FALSE(store.HasFile(kRoot + "/Abgabe/a.txt"));
    EXPECT_EQ(session->FolderExists("Abgabe").error, StoreError::NotFound);
    EXPECT_EQ(session->Delete("Abgabe").error, StoreError::NotFound);
}

}  // namespace
