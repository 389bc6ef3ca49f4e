#pragma once
// The editor's main window: a menu ("Beenden", "Hilfe" > "Inhalt"), and
// three pages stacked without tabs (schools, classes, students), each with a
// header, a list, the edits on a tab "Allgemein" and a row of buttons. The
// window only forwards events to its controller and draws the state it
// decides (TConfigController).

#include "configeditor/mainwindow/ConfigController.h"
#include "configeditor/mainwindow/ConfigView.h"

#include <QMainWindow>

#include <array>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;

enum class TConfigButton { Loeschen, Bearbeiten, Hinzufuegen, Aendern, Verwerfen, Zurueck };

class TMainConfigForm : public QMainWindow, public IConfigView {
    Q_OBJECT
public:
    // The window's construction with its controller (version text,
    // glbKemXml, caption).
    explicit TMainConfigForm(QWidget* parent = nullptr);
    ~TMainConfigForm() override;

    void ApplyState(const TConfigViewState& state) override;
    void FocusField(TConfigField field, bool selectAll) override;
    void FocusList(TConfigPage page) override;
    void CloseWindow() override;

    TConfigController& controller() { return *m_controller; }

protected:
    // FormShow: the deferred start-up's timer, the first time only.
    void showEvent(QShowEvent* event) override;
    // The window's own close button closes without a question.
    void closeEvent(QCloseEvent* event) override;

private:
    struct PageWidgets {
        QLabel* header = nullptr;
        QListWidget* list = nullptr;
        QTabWidget* tabs = nullptr;
        std::map<TConfigButton, QPushButton*> buttons;
    };

    void BuildMenu();
    QWidget* BuildPage(TConfigPage page);
    void AddLineEdit(QWidget* form, TConfigField field, int row);
    void AddMemo(QWidget* form, TConfigField field, int row);
    void AddButtons(TConfigPage page, QWidget* pageWidget);
    void ConnectList(TConfigPage page);
    void ApplyPage(TConfigPage page, const TConfigPageState& state);
    void ApplyField(TConfigField field, const std::string& text);
    PageWidgets& Widgets(TConfigPage page) { return m_pages[static_cast<size_t>(page)]; }

    QStackedWidget* MainPageControl = nullptr;
    QTimer* TimerStart = nullptr;
    std::array<PageWidgets, 3> m_pages;
    std::map<TConfigField, QLineEdit*> m_lineEdits;
    std::map<TConfigField, QPlainTextEdit*> m_memos;
    // Changes made while drawing the state are not the user's.
    bool m_applying = false;
    std::unique_ptr<TConfigController> m_controller;
};
