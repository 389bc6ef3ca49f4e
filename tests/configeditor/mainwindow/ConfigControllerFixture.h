#pragma once
// The editor's controller over a temporary data folder, with a recording
// view and scripted boxes: the page tests type into fields, click entries and
// buttons, and look at the files and folders that result.

#include "configeditor/mainwindow/ConfigController.h"
#include "configeditor/startup/EditorHooks.h"
#include "schooldata/KemXml.h"
#include "tests/configeditor/EditorFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

// One school of a school file written by hand: its name (nullptr for a
// school without one) and its classes' names.
struct SchoolSpec {
    const char* name;
    std::vector<std::string> classes;
};

class ConfigControllerFixture : public EditorFixture {
protected:
    void TearDown() override {
        controller.reset();
        EditorFixture::TearDown();
    }

    // The window's construction and the deferred start-up's end: the schools
    // page of the data folder as it is now.
    void Start() {
        controller = std::make_unique<TConfigController>(view);
        ASSERT_TRUE(LoadEditorConfigs());
        controller->OpenSchoolsPage();
    }

    const TConfigViewState& shown() const { return view.state; }
    const TConfigPageState& page(TConfigPage which) const { return view.state.Page(which); }
    const std::vector<std::string>& items(TConfigPage which) const { return page(which).items; }
    const std::string& field(TConfigField which) const { return view.state.Field(which); }
    std::string selected(TConfigPage which) const {
        const TConfigPageState& state = page(which);
        return state.selected < 0 ? std::string() : state.items[static_cast<size_t>(state.selected)];
    }

    void Type(TConfigField which, const std::string& text) { controller->FieldChanged(which, text); }
    void Click(TConfigPage which, const std::string& item) {
        const auto& list = items(which);
        const auto found = std::find(list.begin(), list.end(), item);
        ASSERT_NE(found, list.end()) << item;
        controller->ListClicked(which, static_cast<int>(found - list.begin()));
    }
    // Opens the classes page of a school, and the students page of a class.
    void OpenSchool(const std::string& school) {
        Click(TConfigPage::Schools, school);
        controller->btnSchuleBearbeitenClick();
        ASSERT_EQ(shown().page, TConfigPage::Classes);
    }
    void OpenClass(const std::string& school, const std::string& klasse) {
        OpenSchool(school);
        Click(TConfigPage::Classes, klasse);
        controller->btnKlasseBearbeitenClick();
        ASSERT_EQ(shown().page, TConfigPage::Students);
    }

    // The texts of the boxes shown since the last call.
    std::vector<std::string> TakeBoxes() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes().Shown())
            texts.push_back(box.text);
        boxes().Clear();
        return texts;
    }

    // Runs action while no file can be written, as on a full disk.
    template <class Action>
    void WithFullDisk(Action action) {
        FileSizeLimit full(1);
        ASSERT_TRUE(full.Active());
        action();
    }

    // A school file holding these schools, in this order.
    static std::string SchoolsFile(const std::vector<SchoolSpec>& schools) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>";
        for (const SchoolSpec& school : schools) {
            xml += school.name ? "<Schule name=\"" + std::string(school.name) + "\">" : std::string("<Schule>");
            xml += "<Klassen>";
            for (const std::string& klasse : school.classes)
                xml += "<Klasse name=\"" + klasse + "\"/>";
            xml += "</Klassen></Schule>";
        }
        return xml + "</Schulen></Data></Root>\r\n";
    }
    // The names of the classes of a school as a fresh reader finds them.
    static std::vector<std::string> StoredClassesOf(const std::string& school) {
        TKemXml reader;
        std::vector<std::string> names;
        if (reader.GetSchule(school))
            for (int i = 0; i < reader.GetKlasseCount(); ++i)
                names.push_back(reader.GetKlasseName(i));
        return names;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    RecordingConfigView view;
    std::unique_ptr<TConfigController> controller;
};

}  // namespace orvtest
