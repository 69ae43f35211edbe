#pragma once

#include "MemDataSet.h"

#include <QDialog>

class PickService;
class QLabel;
class QTableView;

// "批量打印": one sender and a list of receivers become one waybill record each.
class BatchPrintDialog : public QDialog {
    Q_OBJECT
public:
    // `call` answers the pickers and the marketplace parser.
    using TaobaoParser = std::function<bool(MemDataSet&)>;
    BatchPrintDialog(PickService* pickers, TaobaoParser taobao, QWidget* parent = nullptr);

    void PrepareBatch();
    void pickSender();     // 选取寄件人
    void pickReceivers();  // 选取收件人
    void pasteAddresses(); // 淘宝地址
    void removeReceiver(); // 删除收件人
    void clearReceivers(); // 清空收件人
    // Excel导入收件人 and 导入订单: the workbook's columns mapped to fields (the user
    // confirms the mapping), one row per order. Empty path: asks for the file.
    void importOrders(const QString& path = {});
    void PasteOrders(); // 粘贴地址
    void printBatch();  // 批量打印
    QString StatusText() const;

    MemDataSet cdsMain; // in: the open waybill; out: one record per receiver
    MemDataSet cdsS;
    MemDataSet cdsR;
    bool m_batchOk = false;
    QTableView* GridMain = nullptr;

private:
    void UpdateStatus();
    void ShowColumns();

    PickService* m_pickers;
    TaobaoParser m_taobao;
    QLabel* m_status = nullptr;
    bool m_added = false; // the user put receivers into the list (the open waybill's aside)
};
