#pragma once

#include "MemDataSet.h"
#include "ModalWindow.h"

class QGridLayout;
class QPushButton;

// Edits one row of one table, a new one or an existing one, and writes it back. Enter
// moves to the next field, as Tab does.
class RecordEditDialog : public ModalWindow {
    Q_OBJECT
public:
    explicit RecordEditDialog(QWidget* parent = nullptr);

    // A new row of the table, in insert state.
    void openNew(const QString& table);
    // The row with that ID, in edit state.
    void openRow(const QString& table, qint64 id);

    // Validates (the dataset's before-post hook may refuse) and writes the row. False
    // when refused; the typed values stay.
    bool saveData();
    void saveAndClose();
    void saveAndAdd();

    MemDataSet& rows() { return m_rows; }

    const MemDataSet& rows() const { return m_rows; }
    QWidget* body() const { return m_body; }
    QGridLayout* fields() const { return m_fields; } // where concrete windows put their controls
    QPushButton* saveAddButton() const { return m_saveAdd; }
    QPushButton* saveCloseButton() const { return m_saveClose; }
    QPushButton* exitButton() const { return m_exitButton; }

protected:
    // Once the row's columns are known (first openNew or openRow): the data-aware controls.
    virtual void bindFields() {}
    virtual bool canSave() { return true; }
    virtual void beforeSave() {}
    virtual void afterSave() {}
    // Whether the current row is still to be added to the table.
    bool inserting() const { return m_new; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QGridLayout* m_fields = nullptr;
    QPushButton* m_saveClose = nullptr;
    QPushButton* m_saveAdd = nullptr;
    QPushButton* m_exitButton = nullptr;
    MemDataSet m_rows;
    QWidget* m_body = nullptr;
    void writeRow();

    void bindOnce();

    QString m_table;
    bool m_new = false;
    bool m_fieldsBound = false;
};
