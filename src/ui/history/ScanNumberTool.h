#pragma once

#include <QDialog>

class QLineEdit;
class HistoryWindow;

// "扫描/录入运单号": a scanner types a waybill number and Enter; it goes into the history
// list's current row and the list moves on.
class ScanNumberTool : public QDialog {
    Q_OBJECT
public:
    explicit ScanNumberTool(HistoryWindow* bills);
    void scanStep();

    QLineEdit* barcodeBox() const { return m_barcode; }

protected:
    // Whenever the window opens or comes to the front, the scan box has the keyboard: a
    // scanner types at once, and its first number must not be lost.
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QLineEdit* m_barcode = nullptr;
    HistoryWindow* m_bills;
};
