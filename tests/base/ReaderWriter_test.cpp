/*
 * Tests for the reader-writer classes. CFile works on a real file. COffsetFile and
 * CPartialReadFile are views that share another reader-writer's cursor. CReaderWriter forwards
 * calls to a delegate. All are reference counted: OpenFile and MakeRef return RefPtr holders, and
 * the delegate test mixes raw new and Release to check which reference keeps what alive.
 */
#include "base/File.h"
#include "base/ReaderWriter.h"
#include "base/RefPtr.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using plat::OpenDisposition;

// Opens or fails inside the constructor; callers test IsOpen or GetError on the result.
RefPtr<CFile> OpenFile(const std::string& path, bool readOnly, OpenDisposition disposition) {
    return MakeRef<CFile>(path, readOnly, disposition);
}

TEST(CFileTest, ZeroAndNegativeLengthsNeverReachTheFile) {
    orvtest::TempDir dir;
    dir.WriteFile("a", "xy");
    auto file = OpenFile(dir.Path("a"), false, OpenDisposition::OpenExisting);
    ASSERT_TRUE(file->IsOpen());
    char buffer[4];
    // A zero length returns 0 and a negative one returns -1, and the file is not touched, so the
    // position stays 0.
    EXPECT_EQ(file->Read(buffer, 0), 0);
    EXPECT_EQ(file->Write(buffer, 0), 0);
    EXPECT_EQ(file->Read(buffer, -1), -1);
    EXPECT_EQ(file->Write(buffer, -5), -1);
    EXPECT_EQ(file->GetPosition(), 0);
    file->Close();
    // After Close, every read and write fails with -1.
    EXPECT_EQ(file->Read(buffer, 1), -1);
    EXPECT_EQ(file->Write(buffer, 1), -1);
}

TEST(CFileTest, EofFollowsPositionAndSize) {
    orvtest::TempDir dir;
    dir.WriteFile("two", "ab");
    dir.WriteFile("empty", "");
    auto closed = OpenFile(dir.Path("missing"), true, OpenDisposition::OpenExisting);
    // A file that failed to open counts as being at its end.
    EXPECT_TRUE(closed->Eof());
    EXPECT_TRUE(OpenFile(dir.Path("empty"), true, OpenDisposition::OpenExisting)->Eof());
    auto two = OpenFile(dir.Path("two"), true, OpenDisposition::OpenExisting);
    char c;
    // Eof goes true exactly when the position reaches the size of 2: false after one byte, true
    // after two.
    ASSERT_EQ(two->Read(&c, 1), 1);
    EXPECT_FALSE(two->Eof());
    ASSERT_EQ(two->Read(&c, 1), 1);
    EXPECT_TRUE(two->Eof());
}

TEST(CFileTest, CreatingOpenMakesMissingFolders) {
    orvtest::TempDir dir;
    // OpenAlways creates the missing x/y folders before creating the file.
    auto file = OpenFile(dir.Path("x/y/z.bin"), false, OpenDisposition::OpenAlways);
    EXPECT_TRUE(file->IsOpen());
    EXPECT_EQ(file->GetName(), dir.Path("x/y/z.bin"));
    struct stat info {};
    EXPECT_EQ(stat(dir.Path("x/y").c_str(), &info), 0);
}

TEST(CFileTest, FailedOpenClearsNameKeepsErrnoAndMakesNoFolder) {
    orvtest::TempDir dir;
    // A read-only OpenExisting that fails clears the name, keeps errno as ENOENT and creates no
    // parent folder.
    auto file = OpenFile(dir.Path("no/such.txt"), true, OpenDisposition::OpenExisting);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(file->GetName(), "");
    EXPECT_EQ(file->GetError(), ENOENT);
    struct stat info {};
    EXPECT_NE(stat(dir.Path("no").c_str(), &info), 0);
}

TEST(CFileTest, FifoIsRefusedWithoutBlocking) {
    orvtest::TempDir dir;
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    // Opening a FIFO for reading would normally block until a writer appears, so this test
    // returning at all shows the open did not wait.
    auto file = OpenFile(dir.Path("fifo"), true, OpenDisposition::OpenExisting);
    EXPECT_FALSE(file->IsOpen());
}

TEST(CFileTest, SetEndAtZeroEmptiesTheFile) {
    orvtest::TempDir dir;
    dir.WriteFile("a", "content");
    auto file = OpenFile(dir.Path("a"), false, OpenDisposition::OpenExisting);
    // The position is 0, so setting the end there truncates the file to nothing.
    ASSERT_TRUE(file->SetEnd());
    EXPECT_EQ(file->GetSize(), 0);
    file->Close();
    EXPECT_EQ(file->GetName(), "");
}

TEST(COffsetFileTest, PositionsCountFromWhereTheViewWasMade) {
    orvtest::TempDir dir;
    dir.WriteFile("a", std::string(150, 'x'));
    auto base = OpenFile(dir.Path("a"), false, OpenDisposition::OpenExisting);
    // The view is made with the base cursor at 100.
    ASSERT_TRUE(base->Seek(100, false));
    // The view takes that offset as its own position 0.
    auto view = MakeRef<COffsetFile>(base.Get(), "zip_writer");
    EXPECT_EQ(view->GetPosition(), 0);
    EXPECT_EQ(view->Write("0123456789", 10), 10);
    EXPECT_EQ(view->GetPosition(), 10);
    // Writing 10 bytes inside the file does not grow it, so the view sees 150 - 100 = 50 bytes.
    EXPECT_EQ(view->GetSize(), 50);
    // From position 10, a step of -11 would land before the view's start, so Seek refuses it.
    EXPECT_FALSE(view->Seek(-11, true));
    EXPECT_TRUE(view->Seek(0, false));
    // The view's position 0 maps back to the base's position 100.
    EXPECT_EQ(base->GetPosition(), 100);

    auto baseless = MakeRef<COffsetFile>(nullptr, "none");
    // With no base, the view reports error 1 and refuses writes.
    EXPECT_EQ(baseless->GetError(), 1);
    EXPECT_EQ(baseless->Write("x", 1), -1);
}

TEST(CPartialReadFileTest, ReadsNeverLeaveTheWindow) {
    orvtest::TempDir dir;
    // 20 bytes of a, then the five-byte window, then 30 bytes of b.
    dir.WriteFile("a", std::string(20, 'a') + "WINDO" + std::string(30, 'b'));
    auto base = OpenFile(dir.Path("a"), true, OpenDisposition::OpenExisting);
    ASSERT_TRUE(base->Seek(20, false));
    auto window = MakeRef<CPartialReadFile>(base.Get(), 5, "zip_reader");
    char buffer[100];
    // A request for 100 bytes is cut to the 5 bytes of the window, and the shared base cursor
    // moves from 20 to 25.
    EXPECT_EQ(window->Read(buffer, 100), 5);
    EXPECT_EQ(std::string(buffer, 5), "WINDO");
    EXPECT_EQ(base->GetPosition(), 25);
    EXPECT_EQ(window->Read(buffer, 100), 0);
    // Valid positions are 0 to 4; the window's length 5 itself and -1 are refused.
    EXPECT_TRUE(window->Seek(4, false));
    EXPECT_FALSE(window->Seek(5, false));
    EXPECT_FALSE(window->Seek(-1, false));
    // Someone else moved the shared cursor past or before the window.
    ASSERT_TRUE(base->Seek(40, false));
    // With the cursor past the window's end the view reads as finished (0); with the cursor before
    // its start it reads as an error (-1).
    EXPECT_EQ(window->Read(buffer, 100), 0);
    ASSERT_TRUE(base->Seek(2, false));
    EXPECT_EQ(window->Read(buffer, 100), -1);
}

TEST(CReaderWriterTest, SetDelegateRules) {
    orvtest::TempDir dir;
    dir.WriteFile("a", "abc");
    auto stack = MakeRef<CReaderWriter>(static_cast<CReaderWriter*>(nullptr));
    // A delegate may not be the object itself, so the call fails and the delegate stays null.
    EXPECT_FALSE(stack->SetDelegate(stack.Get()));
    EXPECT_EQ(stack->GetDelegate(), nullptr);
    CFile* file = new CFile(dir.Path("a"), true, OpenDisposition::OpenExisting);
    EXPECT_TRUE(stack->SetDelegate(file));
    // Setting the same delegate again succeeds and changes nothing.
    EXPECT_TRUE(stack->SetDelegate(file));
    file->Release();  // the stack's own reference keeps it
    // Size and name are forwarded to the file.
    EXPECT_EQ(stack->GetSize(), 3);
    EXPECT_EQ(stack->GetName(), dir.Path("a"));

    // A new delegate that only the old one keeps alive survives the swap.
    auto outer = MakeRef<CReaderWriter>(static_cast<CReaderWriter*>(nullptr));
    // inner (stack's object) is then kept alive only by holder, and holder only by outer.
    CReaderWriter* inner = stack.Get();
    auto holder = MakeRef<CReaderWriter>(inner);
    outer->SetDelegate(holder.Get());
    stack.Reset();
    holder.Reset();
    // SetDelegate must take its reference on inner before releasing holder; otherwise releasing
    // holder would destroy inner first.
    EXPECT_TRUE(outer->SetDelegate(inner));
    EXPECT_EQ(outer->GetSize(), 3);
}

}  // namespace
