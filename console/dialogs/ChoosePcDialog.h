#pragma once
// The computer chooser: the teacher ticks the computers of a room that take
// part in a session, and can keep and reload choices in ".pcdata" files.

#include "ui/FileDialogs.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QListWidget;

class TfrmChoosePC : public QDialog {
public:
    // defaultFolder gives the folder the file dialogs start in before any
    // list file was chosen (the documents folder of the program).
    TfrmChoosePC(IFileDialogs& fileDialogs, std::function<std::string()> defaultFolder, QWidget* owner = nullptr);
    ~TfrmChoosePC() override;

    // Shows list with every entry ticked under the heading ("" or "0": the
    // dialog's own caption); afterwards list holds the ticked entries in
    // list order, however the dialog was closed. Returns their number.
    int Choose(const std::string& heading, std::vector<std::string>& list);

    void btnMarkPcsClick();
    void btnUnmarkPcsClick();
    void btnLoadPcsClick();
    void btnSavePcsClick();

    const std::string& LastListFile() const { return m_lastListFile; }

private:
    std::vector<std::string> Entries() const;
    std::vector<std::string> TickedEntries() const;
    void SetAllTicks(bool ticked);
    FileDialogRequest ListFileRequest(const char* title) const;

    IFileDialogs& m_fileDialogs;
    std::function<std::string()> m_defaultFolder;
    QString m_designCaption;
    std::string m_lastListFile;
    QListWidget* m_list = nullptr;
};
