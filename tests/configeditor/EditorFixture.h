#pragma once
// The configuration editor's tests: a data folder of the school fixture that
// the editor finds through its own "/path=" switch, with the program named
// OrvVandelK, and a view that records what the controller shows.

#include "configeditor/mainwindow/ConfigView.h"
#include "schooldata/AppPaths.h"
#include "tests/support/SchoolFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace orvtest {

class EditorFixture : public SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        SetProgramArguments("/opt/orv/OrvVandelK", {"/path=" + DataDir()});
        ApplicationConfigXML = EditorSettingsPath();
    }
    void TearDown() override {
        SetProgramArguments("", {});
        SchoolFixture::TearDown();
    }
    std::string EditorSettingsPath() const { return DataDir() + "/OrvVandelK.xml"; }
};

class RecordingConfigView : public IConfigView {
public:
    void ApplyState(const TConfigViewState& shown) override {
        state = shown;
        ++applied;
    }
    void FocusField(TConfigField field, bool selectAll) override { focus.push_back({field, selectAll}); }
    void FocusList(TConfigPage page) override { listFocus.push_back(page); }
    void CloseWindow() override { ++closed; }

    TConfigViewState state;
    int applied = 0;
    int closed = 0;
    std::vector<std::pair<TConfigField, bool>> focus;
    std::vector<TConfigPage> listFocus;
};

}  // namespace orvtest
