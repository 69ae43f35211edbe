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
    void OpenNew(const QString& table);
    // The row with that ID, in edit state.
    void OpenRow(const QString& table, qint64 id);

    // Validates (the dataset's before-post hook may refuse) and writes the row. False
    // when refused; the typed values stay.
    bool SaveData();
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
    // Once the row's columns are known (first OpenNew or OpenRow): the data-aware controls.
    virtual void BindFields() {}
    virtual bool CanSave() { return true; }
    virtual void BeforeSave() {}
    virtual void AfterSave() {}
    // Whether the current row is still to be added to the table.
    bool Inserting() const { return m_new; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QGridLayout* m_fields = nullptr;
    QPushButton* m_saveClose = nullptr;
    QPushButton* m_saveAdd = nullptr;
    QPushButton* m_exitButton = nullptr;
    MemDataSet m_rows;
    QWidget* m_body = nullptr;
    void WriteRow();

    void BindOnce();

    QString m_table;
    bool m_new = false;
    bool m_fieldsBound = false;
};
