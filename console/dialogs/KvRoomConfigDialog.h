#pragma once
// The room configuration: the teacher lists, adds, deletes and imports the
// computers of this teacher PC's room and switches the room's dynamic choice
// of computers.

#include "ui/FileDialogs.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class IRoomConfigStore;
class QCheckBox;
class QLineEdit;
class QListWidget;
class TglbDataModule;

class TfrmKvRoomConfig : public QDialog {
public:
    // programFolder gives the folder the import dialog starts in before any
    // file was imported.
    TfrmKvRoomConfig(IFileDialogs& fileDialogs, std::function<std::string()> programFolder,
                     QWidget* parent = nullptr);
    ~TfrmKvRoomConfig() override;

    // The data module's room computers; null while there is none.
    void SetStore(IRoomConfigStore* store) { m_store = store; }

    // Fills the list with the room's computers and shows the dialog modally
    // at the given place; without a store it only empties the dialog.
    void ShowAt(int top, int left);

    void btnNeuClick();
    void btnDeleteClick();
    void Import1Click();
    void cbDynGroupClick();
    // Adds a computer to the room and, unless listed already, to the list.
    void AddComputer(const std::string& name, const std::string& macText);
    int ImportComputers(const std::vector<std::string>& lines);

    const std::string& LastImportFile() const { return m_lastImportFile; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddToList(const std::string& name);

    IFileDialogs& m_fileDialogs;
    std::function<std::string()> m_programFolder;
    IRoomConfigStore* m_store = nullptr;
    std::string m_lastImportFile;
    QLineEdit* m_name = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_dynGroup = nullptr;
};

// The room dialog over the data module's room, shown modally at top, left:
// the room-settings items and the start of the Kv mode open it.
void ShowRoomConfigDialog(IFileDialogs& fileDialogs, TglbDataModule& dataModule, QWidget* owner, int top, int left);
