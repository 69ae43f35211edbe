#pragma once

#include <QDialog>

class QLineEdit;
class TFrmBills;

// "扫描/录入运单号": a scanner types a waybill number and Enter; it goes into the history
// list's current row and the list moves on.
class TFrmScan : public QDialog {
    Q_OBJECT
public:
    explicit TFrmScan(TFrmBills* bills);
    void ScanStep();

    QLineEdit* edtBarCode = nullptr;

private:
    TFrmBills* m_bills;
};
