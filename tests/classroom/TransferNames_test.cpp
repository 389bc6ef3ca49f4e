#include "classroom/TransferNames.h"

#include "classroom/FileList.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferNamesTest, CompressedFilesAreFoundAnywhereInThePath) {
    struct Case {
        const char* path;
        bool compressed;
    };
    const Case cases[] = {
        {"/home/l/a.ZIP", true},      {"/home/l/x.jpg.d/f.txt", true}, {"/home/l/a.txt", false},
        {"/home/l/b.gzip", true},     {"/home/l/c.Cab", true},         {"/home/l/jpg", false},
        {"/home/l/archiv.tar.gz", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.compressed, IsCompressedFile(c.path)) << c.path;
}

TEST(TransferNamesTest, CollectTargetCarriesTheOwnerTagBeforeTheLastExtension) {
    struct Case {
        const char* file;
        const char* owner;
        const char* expected;
    };
    const Case cases[] = {
        {"Aufsatz.doc", "Meyer,Anna", "Aufsatz_(Meyer,Anna).doc"},
        {"README", "Meyer,Anna", "README_(Meyer,Anna)"},
        {"a.txtb.txt", "Meyer,Anna", "a.txtb_(Meyer,Anna).txt"},
        {"bild.tar.gz", "Meyer", "bild.tar_(Meyer).gz"},
        {"x.txt", "PC \"PC07\"", "x_(PC PC07).txt"},
        // A student's self-reported name cannot turn the tag into a path.
        {"x.txt", "../../etc,a/b", "x_(.._.._etc,a_b).txt"},
        {"\xC3\x9C" "bung.odt", "M\xC3\xBCller,J\xC3\xB6rg", "\xC3\x9C" "bung_(M\xC3\xBCller,J\xC3\xB6rg).odt"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, MakeCollectTargetName(c.file, c.owner)) << c.file;
}

TEST(TransferNamesTest, ReturnNameIsTheFileNameWithoutTheOwnerTag) {
    struct Case {
        const char* owner;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"Meyer,Anna", "/s/5a/Zurueckgeben/Aufsatz_(Meyer,Anna).doc", "Aufsatz.doc"},
        {"Meyer,Anna", "/s/5a/Zurueckgeben/Aufsatz_(MEYER,anna).doc", "Aufsatz.doc"},
        {"M\xC3\xBCller,Jan", "/s/Aufsatz_(M\xC3\x9CLLER,JAN).doc", "Aufsatz.doc"},
        {"Meyer,Anna", "/s/5a/Zurueckgeben/Aufsatz_(Meyer,Bert).doc", ""},
        {"Meyer,Anna", "/s/_(Meyer,Anna)/Aufsatz.doc", "Aufsatz.doc"},
        {"", "/s/a.doc", ""},
        {"Meyer,Anna", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, GetReturnFileName(c.owner, c.path)) << c.path;
    // What was collected comes back under its own name.
    EXPECT_EQ("a.txtb.txt", GetReturnFileName("Meyer,Anna", "/z/" + MakeCollectTargetName("a.txtb.txt", "Meyer,Anna")));
}

TEST(TransferNamesTest, StudentNamesBecomeOneCleanNameOrNothing) {
    struct Case {
        const char* wire;
        const char* expected;
    };
    const Case cases[] = {
        {"Test.txt", "Test.txt"}, {"../../x", "x"},  {"a/b", "b"},   {"\\..\\y", "y"},
        {"..", ""},               {".", ""},         {"dir/..", ""}, {"", ""},
        {"a\\", ""},              {"x:y?.txt", "x_y_.txt"}, {"/etc/passwd", "passwd"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, StudentFileName(c.wire)) << c.wire;
}

TEST(TransferNamesTest, DistributionListLines) {
    EXPECT_TRUE(IsFileLine("Datei: /a/b.txt"));
    EXPECT_FALSE(IsFileLine("Verz.: /a"));
    EXPECT_TRUE(IsFolderLine("Verz.: /a"));
    EXPECT_EQ("/a/b c.txt", StripListPrefix("Datei:   /a/b c.txt  "));
    EXPECT_EQ("/a", StripListPrefix("Verz.: /a"));
    EXPECT_EQ("/x", StripListPrefix(" /x "));
    EXPECT_EQ("{HOME}\\", WireFolder("{HOME}\\*.*"));
    EXPECT_EQ("", WireFolder("*.*"));
}

TEST(FileListTest, FindIgnoresCaseAndAddOrFindKeepsTheFirst) {
    TFileList list;
    TFileItem* a = list.AddOrFind("{HOME}\\a.txt", "/t/a.txt", 10, kTransferCollect);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, list.AddOrFind("{home}\\A.TXT", "/T/A.txt", 99, kTransferCollect));
    EXPECT_NE(a, list.AddOrFind("{HOME}\\a.txt", "/t/a.txt", 5, kTransferDistribute));
    EXPECT_EQ(15, list.Total);
    EXPECT_EQ(2, list.Count());
    // A negative size from a listing counts as unknown.
    list.AddOrFind("{HOME}\\n", "/t/n", -50, kTransferCollect);
    EXPECT_EQ(15, list.Total);
}

TEST(FileListTest, ProgressFollowsDoneOfTotal) {
    TFileList list;
    EXPECT_EQ(0, list.Progress());
    list.Finished = true;
    EXPECT_EQ(100, list.Progress());  // a student without files is done
    list.Clear();
    list.AddOrFind("s", "t", 0, kTransferCollect);
    EXPECT_EQ(0, list.Progress());
    list.Current = 1;
    EXPECT_EQ(100, list.Progress());
    list.Clear();
    list.AddOrFind("s", "t", int64_t{3} << 40, kTransferCollect);
    list.Done = (int64_t{3} << 40) / 3;
    EXPECT_EQ(33, list.Progress());
}

TEST(FileListTest, OnlyACompleteFaultlessReturnMayDeleteItsSource) {
    struct Case {
        int32_t kind;
        int64_t done, size;
        bool error, expected;
    };
    const Case cases[] = {
        {kTransferReturn, 10, 10, false, true},      {kTransferReturn, 9, 10, false, false},
        {kTransferReturn, 10, 10, true, false},      {kTransferDistribute, 10, 10, false, false},
        {kTransferCollect, 10, 10, false, false},
    };
    for (const Case& c : cases) {
        TFileItem item;
        item.Kind = c.kind;
        item.Done = c.done;
        item.Size = c.size;
        item.Error = c.error;
        EXPECT_EQ(c.expected, item.CanDeleteSource());
    }
}

}  // namespace
