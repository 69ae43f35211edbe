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

// A picker: the user chooses one row, or ticks several (MultiSelect), and the chosen rows
// go back to the opener in CDSSlt.
class RecordPicker : public ModalWindow {
    Q_OBJECT
public:
    explicit RecordPicker(QWidget* parent = nullptr);

    // Takes the opener's definition and runs the first query. Set MultiSelect first.
    void SetQueryDef(const ListQuery& def);
    void actQueryExecute();
    void actOkExecute();
    void actExitExecute();
    void actAddExecute();
    void actEditExecute();
    QString StatusText() const;

    bool MultiSelect = false;
    bool Picked = false;
    ListQuery QueryDef;
    PagedRowsModel* CDSMain = nullptr;
    MemDataSet CDSSlt;
    QTableView* grid() const { return m_grid; }
    QWidget* topPanel() const { return m_topPanel; }
    QHBoxLayout* TopLayout = nullptr;
    QPushButton* pickAllButton() const { return m_pickAll; }   // 全选, with MultiSelect
    QPushButton* pickNoneButton() const { return m_pickNone; } // 全不选

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void BuildWhere() {}
    // The rows of the list; by default the keys of the composed statement.
    virtual void LoadRows();
    // After an add or edit, before the list is queried again.
    virtual void AfterEdit() {}
    void SetColumns(const QStringList& fields, const QStringList& titles);
    // The search box: Up and Down move in the list, Enter picks the row (ticks it with
    // MultiSelect), as Enter on a row of the list does.
    void SetSearchBox(QLineEdit* box);

private:
    QWidget* m_topPanel = nullptr;
    QPushButton* m_pickNone = nullptr;
    QPushButton* m_pickAll = nullptr;
    QTableView* m_grid = nullptr;
    void PickCurrent();
    void UpdateStatus();
    int CurrentRow() const;
    void OpenEditor(qint64 id);

    QLabel* m_status = nullptr;
    int m_tickAnchor = -1; // row of the last tick clicked
    QLineEdit* m_searchBox = nullptr;
};
