#pragma once
// The student list of the main window (`UserList`): one row per entry of the
// student list, row 0 "Alle" first, drawn cell by cell from the snapshot of
// the last refresh, with the four tabs of `TabSet1` choosing the columns.
// A click runs the cell's command, a hover shows the cell's hint in the
// host's status line.
//
// Embedding: the main window implements IStudentListHost, makes the view
// with that host, the views, the main commands and the student commands,
// hands it its tab bar (AttachTabBar, or MakeTabBar for a new one), calls
// RefreshUserList after every change and SetDisplayColumns from its resize
// handler (window width / GetRowWidth).
//
// Main thread only. A refresh asked for while one runs (a view that closes
// during the refresh asks for another) runs after it, not inside it.

#include "console/studentlist/StudentListPresenter.h"
#include "console/studentlist/StudentSnapshot.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <map>
#include <memory>
#include <vector>

class CKemUserList;
class ConsoleViews;
class IMainCommands;
class IStudentCommands;
class IStudentListHost;
class QTabBar;
class CellIcons;
class StudentListView;

// Only the number of rows: the rows themselves are drawn from the snapshot.
class StudentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit StudentListModel(StudentListView& view);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Rows added or removed at the end, as a list box whose count is set;
    // every row is then drawn again.
    void SetCount(int count);
    void RowsChanged();

private:
    StudentListView& m_view;
    int m_count = 0;
};

class StudentListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StudentListDelegate(StudentListView& view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    StudentListView& m_view;
};

class StudentListView : public QListView {
    Q_OBJECT
public:
    // list null: glbKemUserList at the time of each refresh.
    StudentListView(IStudentListHost& host, ConsoleViews& views, IMainCommands& mainCommands,
                    IStudentCommands& commands, CKemUserList* list = nullptr, QWidget* parent = nullptr);
    ~StudentListView() override;

    // A tab bar "TabSet1" with the four tabs, for a host that has none.
    static QTabBar* MakeTabBar(QWidget* parent);
    // Follows the tab bar: a change of its tab, by a click or by the
    // program, chooses the columns and refreshes.
    void AttachTabBar(QTabBar* tabs);

    void RefreshUserList();
    // Draws the rows again from the entries as they are now, in the list's
    // current order, without sorting or new columns.
    void RepaintRows();
    // Draws the rows of these entries again from the entries as they are
    // now (a lock, a transfer's progress); entries not shown are left to the
    // rebuild that their coming brings. Ends the transfer state when no
    // transfer runs any more.
    void RepaintEntries(const std::vector<CKemUserRef>& entries);
    int GetRowWidth() const;
    void SetDisplayColumns(int count);
    int DisplayColumns() const { return m_displayColumns; }

    StudentListPresenter& Presenter() { return m_presenter; }
    const std::vector<StudentRow>& Rows() const { return m_rows; }
    // The row under a point of the viewport, -1 for none; and its column.
    int RowAt(const QPoint& point) const;
    int ColumnAtPoint(const QPoint& point) const;
    // A cell's rectangle in viewport coordinates.
    QRect CellRect(int row, int column) const;
    int ItemWidth() const;
    const CellIcons& Icons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Measurer;

    void OnTabChanged(int index);
    void DoRefresh();
    void MouseDown(QMouseEvent* event);
    void MouseUp(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseEnterOrLeave();
    void FinishClick(AfterClick after, const CKemUserRef& user, int column);
    void ShowHint(const StudentRow* row, int column);
    void Relayout();
    CKemUserList* List() const;

    IStudentListHost& m_host;
    ConsoleViews& m_views;
    IStudentCommands& m_commands;
    CKemUserList* m_list;
    StudentListPresenter m_presenter;
    std::unique_ptr<Measurer> m_measurer;
    StudentListModel* m_model;
    std::vector<StudentRow> m_rows;
    mutable std::map<int, std::unique_ptr<CellIcons>> m_icons;  // by size
    QTabBar* m_tabs = nullptr;
    int m_displayColumns = 1;
    bool m_refreshing = false;
    bool m_refreshPending = false;

    // The last press: where, which button, which modifiers.
    int m_downX = -1;
    int m_downY = -1;
    Qt::MouseButton m_downButton = Qt::NoButton;
    uint8_t m_downShift = 0;
};
