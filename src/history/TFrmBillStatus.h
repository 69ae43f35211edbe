#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class TFrmBills;

// "状态标识": marks the history list's current row as sent, signed for or another status.
class TFrmBillStatus : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBillStatus(TFrmBills* bills);
    void UpdateStep();

    QRadioButton* rbSent = nullptr;
    QRadioButton* rbSigned = nullptr;
    QRadioButton* rbOther = nullptr;
    QLineEdit* Edit1 = nullptr;

private:
    TFrmBills* m_bills;
};
