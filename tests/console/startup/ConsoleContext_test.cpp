/*
 * Checks that a ConsoleContext points the globals glbDataModule, glbKemXml and glbKemUserList at
 * its own objects while it lives and sets them back to null when it ends or when its start-up
 * throws. Each context is built from a ConsoleContextSetup that carries a net-resources pointer
 * and an optional startUp callback, which runs during construction. The tests also show that a
 * context begins with a fresh student list, whatever the one before left.
 */
#include "console/startup/ConsoleContext.h"

#include "classroom/Advertiser.h"
#include "classroom/KemUserList.h"
#include "console/startup/InitServer.h"
#include "schooldata/DataModule.h"
#include "schooldata/KemXml.h"
#include "tests/support/RecordingNetResources.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each test's contexts are locals of the test body, so they end before resources_, which every
// setup points at.
class ConsoleContextTest : public orvtest::SchoolFixture {
protected:
    // Only netResources is set; startUp keeps whatever default ConsoleContextSetup gives it.
    ConsoleContextSetup MakeSetup() {
        ConsoleContextSetup setup;
        setup.netResources = &resources_;
        return setup;
    }

    orvtest::RecordingNetResources resources_;
};

// The checks compare addresses, so each global must point at this context's own objects, not at
// copies; with this setup no advertiser is made at all.
TEST_F(ConsoleContextTest, TheGlobalNamesPointAtTheContextsObjectsWhileItLives) {
    {
        ConsoleContext context(MakeSetup());
        EXPECT_EQ(glbDataModule, &context.DataModule());
        EXPECT_EQ(glbKemXml, &context.SchoolFiles());
        EXPECT_EQ(glbKemUserList, &context.StudentList());
        EXPECT_EQ(context.Advertiser(), nullptr);
        EXPECT_EQ(glbAdvertiser, nullptr);
    }
    EXPECT_EQ(glbDataModule, nullptr);
    EXPECT_EQ(glbKemXml, nullptr);
    EXPECT_EQ(glbKemUserList, nullptr);
}

// The order of the recorded words shows that the module global is already set when startUp runs,
// and that the list global is set only by CreateSchoolsAndStudents.
TEST_F(ConsoleContextTest, TheStartUpRunsInsideTheDataModuleAndMakesTheSchoolsAndStudents) {
    std::vector<std::string> seen;
    ConsoleContextSetup setup = MakeSetup();
    setup.startUp = [&](ConsoleContext& context) {
        seen.push_back(glbDataModule != nullptr ? "module" : "no module");
        seen.push_back(glbKemUserList == nullptr ? "no list" : "list");
        context.CreateSchoolsAndStudents();
        seen.push_back(glbKemUserList == &context.StudentList() ? "list" : "no list");
    };
    ConsoleContext context(std::move(setup));
    EXPECT_EQ(seen, (std::vector<std::string>{"module", "no list", "list"}));
}

// The data module's clean-up: the list goes first, while its name still
// points at it (its entries' release may look it up), then the school files.
TEST_F(ConsoleContextTest, DoneServerFreesTheListThenTheSchoolFiles) {
    ConsoleContext context(MakeSetup());
    // An entry is added so that DoneServer has something to release while it frees the list.
    context.StudentList().Add(new CKemUser("Alle", "", "", "Computer"));
    context.DoneServer();
    EXPECT_EQ(glbKemUserList, nullptr);
    EXPECT_EQ(glbKemXml, nullptr);
    // DoneServer leaves the data module's global in place; it is cleared only when the context
    // itself ends.
    EXPECT_EQ(glbDataModule, &context.DataModule());
}

TEST_F(ConsoleContextTest, AFailedStartUpGivesBackWhatItMade) {
    ConsoleContextSetup setup = MakeSetup();
    setup.startUp = [](ConsoleContext& context) {
        context.CreateSchoolsAndStudents();
        // The abort leaves the constructor, so the context never finishes being built and its exit
        // code reaches the catch below.
        throw StartupAbort{5};
    };
    std::optional<int> exitCode;
    try {
        ConsoleContext context(std::move(setup));
    } catch (const StartupAbort& abort) {
        exitCode = abort.exitCode;
    }
    EXPECT_EQ(exitCode, 5);
    EXPECT_EQ(glbDataModule, nullptr);
    EXPECT_EQ(glbKemXml, nullptr);
    EXPECT_EQ(glbKemUserList, nullptr);
}

// Each session's lock masks and share belong to its own list: a new context
// starts from nothing, whatever the one before left.
TEST_F(ConsoleContextTest, ANewContextStartsWithoutTheLastOnesMasksAndShare) {
    {
        ConsoleContext context(MakeSetup());
        // Non-zero masks and an open share are set here so that the second context, reading zeros
        // and a closed share, shows that none of this state carried over.
        context.StudentList().SetDefaultBlockMask(0x4);
        context.StudentList().SetBlockMask("PC01", 0x2);
        context.StudentList().SetShareState({true, "/srv/tausch", "\\\\L\\OrvVandelTausch", "x.lnk"});
    }
    ConsoleContext context(MakeSetup());
    EXPECT_EQ(context.StudentList().GetDefaultBlockMask(), 0u);
    EXPECT_EQ(context.StudentList().GetBlockMask("PC01"), 0u);
    EXPECT_FALSE(context.StudentList().GetShareState().Open);
}

}  // namespace
