#pragma once
// The student list's presenter over fakes, as the tests of its columns, its
// clicks and its hints share it: a host and two command sets that record
// their calls, the views object with fake windows, and a text measurer of
// fixed widths.

#include "console/studentlist/StudentListPresenter.h"
#include "console/views/ConsoleViews.h"
#include "tests/support/FakeViewWindows.h"
#include "tests/support/StudentListFakes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvtest {

class StudentListPresenterFixture : public ::testing::Test {
protected:
    // The columns of the tab, measured over rows.
    void Build(int tab) {
        presenter.SetTab(tab);
        presenter.BuildColumns(rows, measurer);
    }

    FakeStudentListHost host;
    RecordingMainCommands mainCommands;
    RecordingStudentCommands commands;
    FakeViewWindows viewWindows{host.calls};
    ConsoleViews views{commands, std::move(viewWindows.windows)};
    FixedTextMeasurer measurer;
    StudentListPresenter presenter{host, views, mainCommands, commands};
    std::vector<StudentRow> rows;
};

}  // namespace orvtest
