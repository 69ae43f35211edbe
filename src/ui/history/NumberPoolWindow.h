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
    void Recycle();
    void Discard();
    void ClearAll();
    void actExcelInputExecute() override;

    QRadioButton* rbAll = nullptr;
    QRadioButton* rbFree = nullptr;
    QRadioButton* rbUsed = nullptr;
    QLineEdit* edtWhere = nullptr;

protected:
    void BuildWhere() override;

private:
    void SetFlag(const QString& question, const QString& flag);
};
