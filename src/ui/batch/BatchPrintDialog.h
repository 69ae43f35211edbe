#pragma once

#include "MemDataSet.h"
#include "ReportPage.h"

#include <QDialog>
#include <QTimer>

#include <memory>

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
    ~BatchPrintDialog() override;

    void prepareBatch();
    void pickSender();     // 选取寄件人
    void pickReceivers();  // 选取收件人
    void pasteAddresses(); // 淘宝地址
    void removeReceiver(); // 删除收件人
    void clearReceivers(); // 清空收件人
    // Excel导入收件人 and 导入订单: the workbook's columns mapped to fields (the user
    // confirms the mapping), one row per order. Empty path: asks for the file.
    void importOrders(const QString& path = {});
    void pasteOrders(); // 粘贴地址
    void printBatch();  // 批量打印
    QString statusText() const;
    // How the waybills of the list print: given it, the window counts those that would come
    // out with a value cut, in the background whenever the list changes.
    using Composer = std::function<ReportPage(const MemDataSet* records)>;
    void setComposer(Composer composer);
    // Waybills of the list with a value cut; -1 while not known.
    int cutWaybills() const { return m_cutWaybills; }

    MemDataSet& records() { return m_records; } // in: the open waybill; out: one record per receiver

    const MemDataSet& records() const { return m_records; }
    MemDataSet& senders() { return m_senders; }
    const MemDataSet& senders() const { return m_senders; }
    MemDataSet& receivers() { return m_receivers; }
    const MemDataSet& receivers() const { return m_receivers; }
    // Whether 批量打印 confirmed the batch (records() holds it).
    bool batchOk() const { return m_batchOk; }
    // Whether the user agreed to print again the orders of the list printed before.
    bool ordersAgainAgreed() const { return m_againAgreed; }
    QTableView* grid() const { return m_grid; }

private:
    bool m_batchOk = false;
    bool m_againAgreed = false;
    MemDataSet m_receivers;
    MemDataSet m_senders;
    MemDataSet m_records;
    QTableView* m_grid = nullptr;
    void updateStatus();
    void showColumns();
    void startCutScan();
    void continueCutScan(int generation);

    PickService* m_pickers;
    TaobaoParser m_taobao;
    QLabel* m_status = nullptr;
    bool m_added = false; // the user put receivers into the list (the open waybill's aside)
    Composer m_composer;
    QTimer m_scanDelay;
    struct CutScan;
    std::unique_ptr<CutScan> m_scan;
    int m_scanGeneration = 0;
    int m_cutWaybills = -1;
};
