// Collecting files from students whose program may be hostile or whose
// names may clash: nothing reaches the collect folder unless a collect was
// sent, names fit the file system, and no student's file replaces another's.

#include "classroom/FileExchange.h"
#include "classroom/FileList.h"
#include "classroom/KemUserList.h"
#include "tests/support/TransferFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using orvtest::RandomBytes;

class FileCollectNetTest : public orvtest::TransferFixture {
protected:
    // Collect() lies under root, so dropping root's length plus one for the slash gives the
    // relative path that ReadFile takes.
    std::string Collected(const std::string& name) const {
        return root().ReadFile(Collect().substr(root().path().size() + 1) + "/" + name);
    }
    // True when any entry of the collect folder has a name starting with ".orvpart-".
    bool AnyPartialFile() const {
        for (const std::string& name : CollectedNames())
            if (name.rfind(".orvpart-", 0) == 0) return true;
        return false;
    }
};

// An unasked listing or block must not be taken, nor may it end or change the transfer that is
// already running.
TEST_F(FileCollectNetTest, ListingsAndBlocksNobodyAskedForAreIgnored) {
    SimulatedStudent& student = AddStudent("Meier", "Anna", "PC01");
    student.SetSilent(true);
    WaitLoggedOn(1);
    CKemUser* entry = Entry("PC01");
    root().WriteFile("teacher/aufgabe.bin", RandomBytes(50000, 1));
    list->InitDistribution(root().Path("teacher/aufgabe.bin"));
    list->StartTransfersAll();
    // The student has received a block of the distribution, so the distribution is running when
    // the unasked messages arrive.
    ASSERT_TRUE(student.WaitFor("WriteFile", 1));

    // A listing and a block of its own accord: neither is taken, and the
    // running distribution goes on.
    ASSERT_TRUE(student.Send("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|a.txt|3"));
    // The target name has the form a collect would give Anna's file, yet no collect was sent.
    ASSERT_TRUE(student.Send("WriteFile", {{"to", Collect() + "/a_(Meier,Anna).txt"}, {"pos", "0"}}, "abc"));
    Barrier(student);
    EXPECT_EQ(0u, student.Count("ReadFile"));
    EXPECT_TRUE(CollectedNames().empty());
    EXPECT_FALSE(entry->IsTransferEnded());
    // The entry's first item is still the distribution, so nothing unasked replaced it.
    EXPECT_EQ(kTransferDistribute, entry->FileList->ItemInfo(0)->kind);

    // Asked, the listing is taken once; after the collect, blocks are not.
    ASSERT_EQ(1, CollectFiles(*list).count);
    ASSERT_TRUE(student.WaitFor("ListFile", 1));
    ASSERT_TRUE(student.Send("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|a.txt|3"));
    const std::optional<WireElement> ask = student.WaitFor("ReadFile", 1);
    ASSERT_TRUE(ask);
    // Blocks count only when they are sent to the path the console named in its ReadFile.
    const std::string to = ask->Attr("to");
    ASSERT_TRUE(student.Send("WriteFile", {{"to", to}, {"pos", "0"}}, "abc"));
    // An empty block at position 3, the listed size, ends the file, and with it the collect.
    ASSERT_TRUE(student.Send("WriteFile", {{"to", to}, {"pos", "3"}}));
    // Each message here comes after the collect ended: a fresh listing, an overwrite of the
    // finished file, and a new name. None of them may land.
    ASSERT_TRUE(student.Send("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|b.txt|3"));
    ASSERT_TRUE(student.Send("WriteFile", {{"to", to}, {"pos", "0"}}, "XYZ"));
    ASSERT_TRUE(student.Send("WriteFile", {{"to", Collect() + "/b_(Meier,Anna).txt"}, {"pos", "0"}}, "XYZ"));
    Barrier(student);
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_EQ(std::vector<std::string>{"a_(Meier,Anna).txt"}, CollectedNames());
    EXPECT_EQ("abc", Collected("a_(Meier,Anna).txt"));
    EXPECT_EQ(2u, student.Count("ReadFile"));
}

TEST_F(FileCollectNetTest, LongNameIsCutToTheLimitKeepingTagAndExtension) {
    AddStudent("Meier", "Anna", "PC01");
    WaitLoggedOn(1);
    const std::string name = std::string(240, 'a') + ".txt";
    root().WriteFile("pc/PC01/" + name, "lang");
    ASSERT_EQ(1, CollectFiles(*list).count);
    ASSERT_TRUE(WaitEnded({"PC01"}));
    // 238 a's plus "_(Meier,Anna)" (13) plus ".txt" (4) makes 255. The stem is cut so that the tag
    // and the extension stay whole.
    const std::string expected = std::string(238, 'a') + "_(Meier,Anna).txt";
    EXPECT_EQ(std::vector<std::string>{expected}, CollectedNames());
    EXPECT_EQ("lang", Collected(expected));
    EXPECT_FALSE(Entry("PC01")->FileList->ItemInfo(0)->error);
}

TEST_F(FileCollectNetTest, NameWithTheTagsSeparatorsGetsATagOfItsOwn) {
    AddStudent("Smith,Bob", "", "PC01");
    AddStudent("Smith", "Bob", "PC02");
    WaitLoggedOn(2);
    root().WriteFile("pc/PC01/Aufsatz.txt", "falscher Bob");
    root().WriteFile("pc/PC02/Aufsatz.txt", "echter Bob");
    ASSERT_EQ(2, CollectFiles(*list).count);
    ASSERT_TRUE(WaitEnded({"PC01", "PC02"}));
    // "Smith,Bob" with an empty first name would take the tag "_(Smith,Bob)" that belongs to Smith
    // Bob. Its comma becomes "_", so each student keeps a tag of his own.
    EXPECT_EQ((std::vector<std::string>{"Aufsatz_(Smith,Bob).txt", "Aufsatz_(Smith_Bob).txt"}), CollectedNames());
    EXPECT_EQ("echter Bob", Collected("Aufsatz_(Smith,Bob).txt"));
    EXPECT_EQ("falscher Bob", Collected("Aufsatz_(Smith_Bob).txt"));
}

TEST_F(FileCollectNetTest, ACollectNeverReplacesAFileAnotherStudentDeliveredInIt) {
    // Both tags clean to "_(Smith_Bob)".
    AddStudent("Smith(Bob", "", "PC01");
    AddStudent("Smith_Bob", "", "PC02");
    WaitLoggedOn(2);
    root().WriteFile("pc/PC01/a.txt", "eins");
    root().WriteFile("pc/PC02/a.txt", "zwei");
    // Here the two students end with the same tag, so the second file to arrive gets "(1)" before
    // its extension instead of replacing the first.
    ASSERT_EQ(2, CollectFiles(*list).count);
    ASSERT_TRUE(WaitEnded({"PC01", "PC02"}));
    const std::vector<std::string> names = CollectedNames();
    ASSERT_EQ((std::vector<std::string>{"a_(Smith_Bob)(1).txt", "a_(Smith_Bob).txt"}), names);
    std::vector<std::string> contents = {Collected(names[0]), Collected(names[1])};
    // Which student got "(1)" depends on which file arrived first, so only the set of contents is
    // checked.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ((std::vector<std::string>{"eins", "zwei"}), contents);
}

TEST_F(FileCollectNetTest, ANewCollectReplacesTheStudentsFileFromTheLastOne) {
    SimulatedStudent& student = AddStudent("Meier", "Anna", "PC01");
    WaitLoggedOn(1);
    root().WriteFile("pc/PC01/a.txt", "alt");
    ASSERT_EQ(1, CollectFiles(*list).count);
    ASSERT_TRUE(WaitEnded({"PC01"}));
    // The student deletes its copy once it has sent it; the new one comes after.
    ASSERT_TRUE(server->PumpUntil([&] { return student.DeletedFiles().size() == 1; }));
    root().WriteFile("pc/PC01/a.txt", "neu");
    ASSERT_EQ(1, CollectFiles(*list).count);
    ASSERT_TRUE(WaitEnded({"PC01"}));
    EXPECT_EQ(std::vector<std::string>{"a_(Meier,Anna).txt"}, CollectedNames());
    EXPECT_EQ("neu", Collected("a_(Meier,Anna).txt"));
    // Replacing the old file leaves no ".orvpart-" file behind.
    EXPECT_FALSE(AnyPartialFile());
}

// However long a listed name, the target keeps its owner's tag: cut off, it
// would leave a name the student chose outright, such as another student's
// long-named file from the last collect, which the new one would replace.
TEST_F(FileCollectNetTest, NoListedNameLetsAStudentDeliverUnderAnotherStudentsName) {
    SimulatedStudent& anna = AddStudent("Meier", "Anna", "PC01");
    SimulatedStudent& bert = AddStudent("Bauer", "Bert", "PC02");
    anna.SetSilent(true);
    bert.SetSilent(true);
    WaitLoggedOn(2);
    // This answers the student's nth ListFile with a listing. An empty listing offers nothing, so
    // it returns there. Otherwise it waits for one ReadFile more than before, then sends the bytes
    // and an empty block at their size.
    const auto deliver = [&](SimulatedStudent& student, size_t nth, const std::string& listing,
                             const std::string& bytes) {
        ASSERT_TRUE(student.WaitFor("ListFile", nth));
        const size_t asked = student.Count("ReadFile");
        ASSERT_TRUE(student.Send("ListFile", {{"mask", "{HOME}\\*.*"}}, listing));
        if (listing.empty()) return;
        const std::optional<WireElement> ask = student.WaitFor("ReadFile", asked + 1);
        ASSERT_TRUE(ask);
        ASSERT_TRUE(student.Send("WriteFile", {{"to", ask->Attr("to")}, {"pos", "0"}}, bytes));
        ASSERT_TRUE(student.Send("WriteFile", {{"to", ask->Attr("to")}, {"pos", std::to_string(bytes.size())}}));
    };
    ASSERT_EQ(2, CollectFiles(*list).count);
    deliver(bert, 1, "FILE|" + std::string(300, 'L') + ".txt|4", "bert");
    deliver(anna, 1, "", "");
    ASSERT_TRUE(WaitEnded({"PC01", "PC02"}));
    ASSERT_EQ(1u, CollectedNames().size());
    const std::string bertsName = CollectedNames()[0];
    // Bert's 300-character name was cut to 255, the name Anna now tries to take.
    ASSERT_EQ(255u, bertsName.size());

    ASSERT_EQ(2, CollectFiles(*list).count);
    // Anna lists Bert's full collected name with a long extension. Cutting that extension away
    // would leave exactly Bert's name.
    deliver(anna, 2, "FILE|" + bertsName + "." + std::string(300, 'z') + "|4", "EVIL");
    deliver(bert, 2, "", "");
    ASSERT_TRUE(WaitEnded({"PC01", "PC02"}));
    // Bert's file still holds his bytes, and Anna's file got a name of its own.
    EXPECT_EQ("bert", Collected(bertsName));
    EXPECT_EQ(2u, CollectedNames().size());
}

}  // namespace
