#pragma once

#include "RecordListWindow.h"

class QLineEdit;
class QRadioButton;

// "编码导入": the waybill-number pool, filtered by state and number, with recycle,
// discard, clear and the workbook import.
class NumberPoolWindow : public RecordListWindow {
    Q_OBJECT
public:
    explicit NumberPoolWindow(QWidget* parent = nullptr);

    // Yes to their question moves the current row's number to "N" / "E".
    void recycle();
    void discard();
    void clearAll();
    void importSheet() override;

    QRadioButton* allButton() const { return m_all; }
    QRadioButton* freeButton() const { return m_free; }
    QRadioButton* usedButton() const { return m_used; }
    QLineEdit* searchBox() const { return m_search; }

protected:
    void buildWhere() override;

private:
    QLineEdit* m_search = nullptr;
    QRadioButton* m_used = nullptr;
    QRadioButton* m_free = nullptr;
    QRadioButton* m_all = nullptr;
    void setFlag(const QString& question, const QString& flag);
};
