#pragma once

#include "ListQuery.h"
#include "MemDataSet.h"
#include "ModalWindow.h"

class PagedRowsModel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// A picker: the user chooses one row, or ticks several (multiSelect), and the chosen rows
// go back to the opener in m_picks.
class RecordPicker : public ModalWindow {
    Q_OBJECT
public:
    explicit RecordPicker(QWidget* parent = nullptr);

    // Takes the opener's definition and runs the first query. Set multiSelect first.
    void setQueryDef(const ListQuery& def);
    void runQuery();
    void pickChosen();
    void pickNothing();
    void addRow();
    void editRow();
    QString statusText() const;

    void setMultiSelect(bool on) { m_multiSelect = on; }
    bool multiSelect() const { return m_multiSelect; }
    // Whether the user chose (the chosen rows are in picks()).
    bool picked() const { return m_picked; }
    ListQuery& queryDef() { return m_query; }
    const ListQuery& queryDef() const { return m_query; }
    PagedRowsModel* rows() const { return m_rows; }
    MemDataSet& picks() { return m_picks; }
    const MemDataSet& picks() const { return m_picks; }
    QTableView* grid() const { return m_grid; }
    QWidget* topPanel() const { return m_topPanel; }
    QHBoxLayout* topLayout() const { return m_topLayout; }
    QPushButton* pickAllButton() const { return m_pickAll; }   // 全选, with multiSelect
    QPushButton* pickNoneButton() const { return m_pickNone; } // 全不选

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void buildWhere() {}
    // The rows of the list; by default the keys of the composed statement.
    virtual void loadRows();
    // After an add or edit, before the list is queried again.
    virtual void afterEdit() {}
    void setColumns(const QStringList& fields, const QStringList& titles);
    // The search box: Up and Down move in the list, Enter picks the row (ticks it with
    // multiSelect), as Enter on a row of the list does.
    void setSearchBox(QLineEdit* box);

private:
    bool m_multiSelect = false;
    bool m_picked = false;
    QHBoxLayout* m_topLayout = nullptr;
    MemDataSet m_picks;
    PagedRowsModel* m_rows = nullptr;
    ListQuery m_query;
    QWidget* m_topPanel = nullptr;
    QPushButton* m_pickNone = nullptr;
    QPushButton* m_pickAll = nullptr;
    QTableView* m_grid = nullptr;
    void pickCurrent();
    void updateStatus();
    int currentRow() const;
    void openEditor(qint64 id);

    QLabel* m_status = nullptr;
    int m_tickAnchor = -1; // row of the last tick clicked
    QLineEdit* m_searchBox = nullptr;
};
