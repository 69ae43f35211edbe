#pragma once

#include <QDialog>
#include <QStringList>

class ColumnMapView;
class QLabel;
struct SheetData;

// "导入订单": the columns of an order export with the field each fills, changed by the
// user before the import; the mapping is remembered for workbooks with the same titles.
class OrderImportDialog : public QDialog {
    Q_OBJECT
public:
    OrderImportDialog(const SheetData& sheet, const QString& fileName, QWidget* parent = nullptr);

    // The mapping, once the user confirmed it with "导入".
    QStringList keys() const;
    ColumnMapView* map() const { return m_map; }

private:
    void confirm();

    ColumnMapView* m_map = nullptr;
};
