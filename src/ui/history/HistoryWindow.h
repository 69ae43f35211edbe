#pragma once

#include "RecordListWindow.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class StatusMarkTool;
class ScanNumberTool;

// "快递单打印历史查询": printed waybills by print date (whole days) and by receiver or
// barcode text, with the scan and status tool windows that write into the current row.
class HistoryWindow : public RecordListWindow {
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Writes BillBarCode or Status of the current row at once.
    void writeCurrent(const QString& field, const QString& value);
    QVariant currentValue(const QString& field) const;
    bool isEmpty() const;
    // Moves to the next row; at the last row it stays and remembers that it is at the end.
    void advance();
    bool atEnd() const { return m_atEnd; }
    void setPeriod(int kind);

    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QLineEdit* searchBox() const { return m_search; }
    // Only the waybills the print service printed for web pages.
    QCheckBox* webOnlyBox() const { return m_webOnly; }
    QMenu* periodMenu() const { return m_periodMenu; }
    ScanNumberTool* scanTool() const { return m_scanTool; }
    StatusMarkTool* statusTool() const { return m_statusTool; }
    QList<qint64> selectedIds() const;
    // 导出发货单: the listed waybills that ship an order, as the marketplaces' bulk-shipping
    // list (订单编号, 物流公司, 运单号), .xlsx or .csv.
    void exportShipping();

Q_SIGNALS:
    // 重新打印: the selected rows' IDs, in list order, for whoever prints them again.
    void reprintAsked(const QList<qint64>& billIds);

protected:
    void buildWhere() override;
    void afterShow() override;

private:
    StatusMarkTool* m_statusTool = nullptr;
    ScanNumberTool* m_scanTool = nullptr;
    QMenu* m_periodMenu = nullptr;
    QLineEdit* m_search = nullptr;
    QDateEdit* m_to = nullptr;
    QDateEdit* m_from = nullptr;
    QCheckBox* m_webOnly = nullptr;
    bool m_atEnd = false;
};
