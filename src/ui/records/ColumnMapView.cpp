/*
 * Shows, for each workbook column, a row with its title, up to three of its non-empty values and a
 * combo box choosing the field it fills. setColumns rebuilds every row from the titles, the sample
 * rows and the starting keys. keys() reads the boxes back in column order. A change in any box
 * emits keysChanged.
 */
#include "ColumnMapView.h"

#include "OrderRecords.h"

#include <QComboBox>
#include <QHeaderView>

namespace {
// Number of non-empty sample values shown for each column.
constexpr int SampleRows = 3;
}

ColumnMapView::ColumnMapView(QList<ColumnMapping::Target> targets, QWidget* parent)
    : QTableWidget(parent), m_targets(std::move(targets)) {
    setColumnCount(3);
    setHorizontalHeaderLabels(
        {QStringLiteral("列标题"), QStringLiteral("前几行的内容"), QStringLiteral("填入字段")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(2, 150);
    verticalHeader()->setVisible(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setObjectName(QStringLiteral("columnMap"));
}

void ColumnMapView::setColumns(const QStringList& titles, const QList<SheetRow>& rows,
                               const QStringList& keys) {
    m_titles = titles;
    // Setting the row count to the number of titles drops rows left from an earlier workbook; the
    // cells and boxes of the others are replaced below.
    setRowCount(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c) {
        setItem(c, 0, new QTableWidgetItem(titles[c]));
        QStringList samples;
        for (const SheetRow& row : rows) {
            // Example: a column holding "", "a", "b", "c", "d" shows "a | b | c". Empty values are
            // skipped and do not count toward the three.
            if (samples.size() == SampleRows)
                break;
            // As the import will read them: ="…" and apostrophes already off.
            if (const QString value = OrderRecords::clean(row.value(c)); !value.isEmpty())
                samples << value;
        }
        auto* sample = new QTableWidgetItem(samples.join(QStringLiteral(" | ")));
        sample->setToolTip(samples.join(QLatin1Char('\n')));
        setItem(c, 1, sample);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("Field%1").arg(c));
        // The first entry carries an empty key, so a column left out gives "" in keys().
        box->addItem(QStringLiteral("（不导入）"), QString());
        for (const ColumnMapping::Target& t : std::as_const(m_targets))
            box->addItem(t.caption, t.key);
        // A key that is missing, or that matches no target, falls back to entry 0, "（不导入）".
        const int at = box->findData(keys.value(c));
        box->setCurrentIndex(at < 0 ? 0 : at);
        connect(box, &QComboBox::currentIndexChanged, this, &ColumnMapView::keysChanged);
        setCellWidget(c, 2, box);
    }
}

QStringList ColumnMapView::keys() const {
    QStringList keys;
    // One entry per title, in column order; each row has a box, because setColumns gives every row
    // one.
    for (int c = 0; c < m_titles.size(); ++c)
        keys << fieldBox(c)->currentData().toString();
    return keys;
}

QComboBox* ColumnMapView::fieldBox(int column) const {
    // Returns null when the row has no widget in the field column or the widget is not a combo
    // box.
    return qobject_cast<QComboBox*>(cellWidget(column, 2));
}
