#pragma once

#include "ListQuery.h"
#include "ModalWindow.h"

class PagedRowsModel;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableView;

// A list of one table's rows: query, add, edit, delete, export, import. Concrete windows
// state their table, statement, key and editor (the ListQuery they pass in) and turn
// their search controls into a filter (buildWhere).
class RecordListWindow : public ModalWindow {
    Q_OBJECT
public:
    RecordListWindow(const ListQuery& queryDef, QWidget* parent = nullptr);

    void runQuery();
    void addRow();
    void editRow();
    void deleteRows();
    // The visible columns with their titles and every row, to a workbook.
    void exportSheet();
    // The contact import; the number pool brings its own.
    virtual void importSheet();
    QString statusText() const;

    ListQuery& queryDef() { return m_query; }

    const ListQuery& queryDef() const { return m_query; }
    PagedRowsModel* rows() const { return m_rows; }
    QTableView* grid() const { return m_grid; }
    QWidget* searchPanel() const { return m_searchPanel; }
    QHBoxLayout* searchLayout() const { return m_searchLayout; } // the search controls
    QAction* queryAction() const { return m_queryAction; }
    QAction* newAction() const { return m_newAction; }
    QAction* editAction() const { return m_editAction; }
    QAction* deleteAction() const { return m_deleteAction; }
    QAction* importAction() const { return m_importAction; }
    QAction* exportAction() const { return m_exportAction; }
    QAction* exitAction() const { return m_exitAction; }

protected:
    virtual void buildWhere() {}
    void afterShow() override { runQuery(); }
    // A search box of the window: Enter in it runs 查询.
    void addSearchBox(QLineEdit* box);
    // Visible columns with their titles; hidden ones are not listed.
    void setColumns(const QStringList& fields, const QStringList& titles);
    // A report list: no add, edit or import, and a deletion says "删除成功".
    void makeReportList();
    // A button of the window's own, placed before the button of `before`.
    QAction* insertCommand(QAction* before, const QString& caption, std::function<void()> run);
    int currentRow() const;

private:
    QAction* m_exitAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_editAction = nullptr;
    QAction* m_newAction = nullptr;
    QAction* m_queryAction = nullptr;
    QHBoxLayout* m_searchLayout = nullptr;
    ListQuery m_query;
    PagedRowsModel* m_rows = nullptr;
    QTableView* m_grid = nullptr;
    QWidget* m_searchPanel = nullptr;
    QAction* addCommand(const QString& caption, const QKeySequence& shortcut, std::function<void()> run,
                        QAction* before = nullptr);
    void updateStatus();
    bool hasRows() const;

    QHBoxLayout* m_buttons = nullptr;
    QLabel* m_status = nullptr;
    bool m_reportList = false;
    bool m_queried = false;
};
