/*
 * Lets a test drive the files tab controller without a GUI or network. FakeFilesHost and
 * FakeTransferEngine write to the same log vector, so one list shows their calls interleaved in
 * order. Some host calls only keep values: the state, the menu's visibility. Posted tasks wait
 * until the test calls RunPosted. The engine's counts, outcome and turn-taking are plain fields
 * that the test sets beforehand.
 */
#pragma once
// Fakes for the files tab's controller: a host that keeps the last state
// and records every call in order, a transfer engine with scripted counts
// and outcomes, and class folders in a temporary folder.

#include "console/files/ClassFolders.h"
#include "console/files/FilesTabController.h"
#include "console/files/TransferEngine.h"

#include <functional>
#include <string>
#include <vector>

namespace orvtest {

class FakeFilesHost : public IFilesTabHost {
public:
    // Only a pointer to log is kept, so the vector must outlive the host.
    explicit FakeFilesHost(std::vector<std::string>& log) : calls(&log) {}
    // Not logged; only the last state is kept.
    void ApplyFilesState(const FilesTabState& next) override { state = next; }
    void ShowSelectMenu(const std::vector<SelectMenuItem>& items) override {
        calls->push_back("ShowSelectMenu");
        menu = items;
        ++menuBuilds;
    }
    void SetSelectMenuVisible(bool visible) override { menuVisible = visible; }
    void UpdateListHeader() override { calls->push_back("UpdateListHeader"); }
    void RepaintList() override { calls->push_back("RepaintList"); }
    void CloseScreenView() override { calls->push_back("CloseScreenView"); }
    void CloseMosaic() override { calls->push_back("CloseMosaic"); }
    void BeginWait(const std::string& caption, const std::string& text) override {
        calls->push_back("BeginWait " + caption + ": " + text);
    }
    void EndWait() override { calls->push_back("EndWait"); }
    QWidget* DialogParent() override { return nullptr; }
    // The task is not run here; it waits in posted until RunPosted.
    void Post(std::function<void()> task) override {
        calls->push_back("Post");
        posted.push_back(std::move(task));
    }
    // Runs what was posted, as the event loop would.
    void RunPosted() {
        // The queue is moved out first, so tasks posted while these run wait for the next
        // RunPosted. clear leaves the moved-from vector in a known empty state.
        std::vector<std::function<void()>> tasks = std::move(posted);
        posted.clear();
        for (const auto& task : tasks) task();
    }

    std::vector<std::string>* calls;
    FilesTabState state;
    std::vector<SelectMenuItem> menu;
    bool menuVisible = false;
    int menuBuilds = 0;
    std::vector<std::function<void()>> posted;
};

class FakeTransferEngine : public ITransferEngine {
public:
    explicit FakeTransferEngine(std::vector<std::string>& log) : calls(&log) {}
    int CountLoggedOn() override { return loggedOn; }
    int CountTransferSelected() override { return selected; }
    void ClearTransfersAll() override { calls->push_back("ClearTransfersAll"); }
    void CancelTransfersAll() override { calls->push_back("CancelTransfersAll"); }
    void StopScreenStreamsAll() override { calls->push_back("StopScreenStreamsAll"); }
    void DeletePackage() override { calls->push_back("DeletePackage"); }
    // Reports Packing and then Initialising, each begun and ended in turn, keeps the lines in
    // distributed, and returns the scripted outcome.
    TransferOutcome Distribute(const std::vector<std::string>& lines, IExchangeSteps& steps) override {
        calls->push_back("Distribute");
        distributed = lines;
        steps.BeginStep(TExchangeStep::Packing);
        steps.EndStep(TExchangeStep::Packing);
        steps.BeginStep(TExchangeStep::Initialising);
        steps.EndStep(TExchangeStep::Initialising);
        return outcome;
    }
    // Reports no steps at all.
    TransferOutcome Collect() override {
        calls->push_back("Collect");
        return outcome;
    }
    // Reports only Initialising.
    TransferOutcome Return(const std::string& folder, IExchangeSteps& steps) override {
        calls->push_back("Return " + folder);
        steps.BeginStep(TExchangeStep::Initialising);
        steps.EndStep(TExchangeStep::Initialising);
        return outcome;
    }
    // Without a student server (studentServer false) the box goes the
    // host's way; with one it waits here for its turn.
    bool ShowAfterStudentBoxes(std::function<void()> show) override {
        // Without a student server nothing is logged and show is dropped. With one, show waits in
        // inTurn until the test runs it.
        if (!studentServer) return false;
        calls->push_back("ShowAfterStudentBoxes");
        inTurn.push_back(std::move(show));
        return true;
    }

    std::vector<std::string>* calls;
    // Defaults of two logged-on and two selected computers.
    int loggedOn = 2;
    int selected = 2;
    // The scripted result of every Distribute, Collect and Return; by default a Started result.
    TransferOutcome outcome{{TExchangeResult::Started, 2, "", {}, nullptr}, false, "", ""};
    std::vector<std::string> distributed;
    bool studentServer = false;
    std::vector<std::function<void()>> inTurn;
};

// Each folder and the menu options come back exactly as the test set them, empty by default.
class FakeClassFolders : public IClassFolders {
public:
    std::string DistributeFolder() override { return distribute; }
    std::string SharedFolder() override { return shared; }
    std::string ReturnFolder() override { return returns; }
    SelectMenuOptions MenuOptions() override { return options; }

    std::string distribute;
    std::string shared;
    std::string returns;
    SelectMenuOptions options;
};

}  // namespace orvtest
