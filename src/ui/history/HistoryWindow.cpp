/*
 * Lists printed waybills over a paged query. The constructor builds the columns, the search bar
 * with a date range, a period menu and a web-only filter, and adds the scan, reprint, export and
 * status commands. buildWhere turns the bar into the query's conditions. isEmpty, currentValue,
 * writeCurrent and advance give access one row at a time to the current row, writing only the
 * barcode and status; m_atEnd is set when advance reaches the last row and cleared when the
 * current row moves or the list reloads. exportShipping writes order, carrier and waybill number
 * for the listed rows.
 */
#include "HistoryWindow.h"

#include "AppError.h"
#include "BillOrders.h"
#include "CarrierNames.h"
#include "Database.h"
#include "Guarded.h"
#include "Messages.h"
#include "PagedRowsModel.h"
#include "Period.h"
#include "PhoneNumbers.h"
#include "ScanNumberTool.h"
#include "Seam.h"
#include "SpreadsheetWriter.h"
#include "StatusMarkTool.h"
#include "TableRows.h"
#include "WaybillTemplate.h"
#include "WebPrints.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {

// field is the column's field name; title puts the group before the bar; shown is whether the
// column starts visible.
struct Column {
    const char* field;
    const char* title; // "group|column"
    bool shown;
};

// The order here is the order of the grid's first columns; fields added after these are hidden.
const Column Columns[] = {
    {"ID", "ID", true},
    {"S_Man", "寄件人|联系人", true},
    {"S_City", "寄件人|始发地", false},
    {"S_S", "寄件人|省", false},
    {"S_X", "寄件人|市", false},
    {"S_Z", "寄件人|镇", false},
    {"S_A", "寄件人|地址", false},
    {"S_Comp", "寄件人|公司名称", true},
    {"S_Tel", "寄件人|电话", false},
    {"S_Mobile", "寄件人|手机", false},
    {"S_PostCode", "寄件人|邮编", false},
    {"CreateTime", "管理|开单时间", false},
    {"BillBarCode", "管理|条码", true},
    {"BillNo", "管理|运单号", true},
    {"OrderNo", "管理|订单编号", true},
    {"PrintTime", "管理|打印时间", true},
    {"PrintCount", "管理|次数", false},
    {"Status", "管理|状态", true},
    {"R_Man", "收件人|联系人", true},
    {"R_Comp", "收件人|公司名称", true},
    {"R_Mobile", "收件人|手机", true},
    {"R_City", "收件人|目的地", true},
    {"R_S", "收件人|省", false},
    {"R_X", "收件人|市", false},
    {"R_Z", "收件人|镇", false},
    {"R_A", "收件人|地址", true},
    {"R_Tel", "收件人|电话", true},
    {"R_PostCode", "收件人|邮编", false},
    {"IT_Name", "物品|名称", true},
    {"IT_Num", "物品|数量", true},
    {"IT_Pack", "物品|包装", true},
    {"IT_Weight", "物品|重量", true},
    {"IT_Volume", "物品|体积", true},
    {"IT_JFWeight", "物品|计费体积", true},
};

// Entries with a null caption become menu separators; their kind is never used.
const std::pair<const char*, Period::Kind> Periods[] = {
    {"今天", Period::Kind::Today},        {"昨天", Period::Kind::Yesterday},
    {"前天", Period::Kind::DayBefore},    {"近三天", Period::Kind::Last3Days},
    {"近七天", Period::Kind::Last7Days},  {nullptr, Period::Kind::Today},
    {"本周", Period::Kind::ThisWeek},     {"上周", Period::Kind::LastWeek},
    {"前周", Period::Kind::WeekBefore},   {nullptr, Period::Kind::Today},
    {"本月", Period::Kind::ThisMonth},    {"上月", Period::Kind::LastMonth},
    {"近三月", Period::Kind::Last3Months}};

} // namespace

HistoryWindow::HistoryWindow(QWidget* parent) : RecordListWindow(ListQuery::ofHistory(), parent) {
    setWindowTitle(QStringLiteral("快递单打印历史查询"));
    makeReportList();
    // Every row was printed: one without a count (from before counts were kept) once.
    rows()->setDisplay(QStringLiteral("PrintCount"), [](const QVariant& count) {
        return count.isNull() || count.toString().isEmpty() ? QStringLiteral("1") : count.toString();
    });
    auto dateBox = [this] {
        auto* box = new QDateEdit(this);
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return box;
    };
    m_from = dateBox();
    m_to = dateBox();
    auto* periods = new QToolButton(this);
    periods->setText(QStringLiteral("..."));
    m_periodMenu = new QMenu(this);
    // The kind is captured as a copy, so each action keeps its own period.
    for (const auto& [caption, kind] : Periods) {
        if (!caption) {
            m_periodMenu->addSeparator();
            continue;
        }
        Guarded::connect(m_periodMenu->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
                         [this, k = kind] {
                             setPeriod(int(k));
                             // Choosing a period sets both dates and runs the query at once.
                             runQuery();
                         });
    }
    connect(periods, &QToolButton::clicked, this, [this] { m_periodMenu->popup(QCursor::pos()); });
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    searchLayout()->addWidget(new QLabel(QStringLiteral("从"), this));
    searchLayout()->addWidget(m_from);
    searchLayout()->addWidget(new QLabel(QStringLiteral("到"), this));
    searchLayout()->addWidget(m_to);
    searchLayout()->addWidget(periods);
    searchLayout()->addWidget(new QLabel(QStringLiteral("姓名/公司名称/地址/电话/单号/订单编号"), this));
    addSearchBox(m_search);
    m_webOnly = new QCheckBox(QStringLiteral("只看网页打印"), this);
    m_webOnly->setObjectName(QStringLiteral("webOnlyBox"));
    m_webOnly->setToolTip(QStringLiteral("只列出网页订单系统经本机打印服务打印的快递单"));
    searchLayout()->addWidget(m_webOnly);
    Guarded::connect(m_webOnly, &QCheckBox::toggled, this, [this] { runQuery(); });

    QStringList fields;
    QStringList titles;
    for (const Column& c : Columns) {
        fields << QLatin1String(c.field);
        // The bar becomes a line break, so the header shows the group above the column title in
        // two lines.
        titles << QString::fromUtf8(c.title).replace(QLatin1Char('|'), QLatin1Char('\n'));
    }
    for (const char* f :
         {"PR_BZ", "PR_BX", "PR_ZX", "PR_SH", "PR_SL", "PR_DJ", "Amount", "BX_Amount", "SendMan", "BillMan"})
        fields << QLatin1String(f);
    for (const char* prefix : {"OT", "CK"})
        for (int i = 1; i <= 20; ++i)
            fields << QLatin1String(prefix) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 6; ++i)
        fields << QStringLiteral("CD%1").arg(i, 2, 10, QLatin1Char('0'));
    // Fields with no entry in Columns take their own field name as title.
    while (titles.size() < fields.size())
        titles << fields[titles.size()];
    setColumns(fields, titles);
    for (int c = 0; c < fields.size(); ++c)
        grid()->setColumnHidden(c, c >= int(std::size(Columns)) || !Columns[c].shown);
    grid()->horizontalHeader()->setFixedHeight(40); // group title over column title
    for (const char* f : {"PrintTime", "CreateTime"})
        grid()->setColumnWidth(rows()->columnOf(QLatin1String(f)), 150);
    const QColor yellow(0xF2, 0xED, 0xAA); // 11202034
    rows()->setTitleColor(QStringLiteral("BillBarCode"), yellow);
    rows()->setTitleColor(QStringLiteral("Status"), yellow);

    m_scanTool = new ScanNumberTool(this);
    m_statusTool = new StatusMarkTool(this);
    // The two tool windows open side by side at the top right, clear of the list's start.
    insertCommand(exitAction(), QStringLiteral("补登单号"), [this] {
        m_scanTool->show();
        // Example: a window 1200 wide and a tool 300 wide put the tool's left edge at 880.
        m_scanTool->move(mapToGlobal(QPoint(width() - m_scanTool->width() - 20, 80)));
        m_scanTool->raise();
        m_scanTool->activateWindow();
    });
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    insertCommand(exitAction(), QStringLiteral("重新打印"), [this] {
        Q_EMIT reprintAsked(selectedIds());
        // The list is queried again so the reprinted rows show their new print time and count.
        runQuery();
    });
    insertCommand(exitAction(), QStringLiteral("导出发货单"), [this] { exportShipping(); });
    insertCommand(exitAction(), QStringLiteral("标识状态"), [this] {
        m_statusTool->show();
        m_statusTool->move(
            mapToGlobal(QPoint(width() - m_statusTool->width() - 20, 100 + m_scanTool->height())));
    });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { m_atEnd = false; });
    connect(rows(), &QAbstractItemModel::modelReset, this, [this] { m_atEnd = false; });
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::afterShow() {
    const QDate today = Seam::current().now().date();
    // The default range runs from the first of the current month to today.
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    showMaximized();
    runQuery();
}

void HistoryWindow::setPeriod(int kind) {
    const auto [from, to] = Period::range(Period::Kind(kind), Seam::current().now().date());
    m_from->setDate(from);
    m_to->setDate(to);
}

void HistoryWindow::buildWhere() {
    // Whole days, as a range on the stored text so the index on PrintTime is used.
    queryDef().setSearch({"R_man", "R_comp", "R_A", "R_Mobile", "R_Tel", "BillNo", "BillBarCode",
                          BillOrders::orderExpression()},
                         PhoneNumbers::normalise(m_search->text())); // a phone however typed
    // The end bound is the day after m_to, so prints made on m_to fall inside: 1st to 3rd gives
    // bounds of the 1st and the 4th.
    queryDef().requireRange(QStringLiteral("PrintTime"), m_from->date().toString(Qt::ISODate),
                            m_to->date().addDays(1).toString(Qt::ISODate));
    if (m_webOnly->isChecked())
        WebPrints::onlyThese(queryDef());
}

void HistoryWindow::exportShipping() {
    // The list's keys are its IDs: no row is read for them.
    const QList<qint64> ids(rows()->keys().cbegin(), rows()->keys().cend());
    QSqlDatabase db = Database::instance()->connection();
    // Only bills with both an order number and a waybill number come back, as the message below
    // tells the user.
    const QList<BillOrders::Shipped> shipped = BillOrders::shipped(db, ids);
    if (shipped.isEmpty()) {
        showInfo(QStringLiteral("列表中没有既有订单编号又有运单号的快递单（订单编号来自导入的订单表格）。"));
        return;
    }
    // The marketplaces take the carrier's name, not the template's: a template that has
    // none is asked for once, and keeps the answer.
    QHash<QString, QString> carriers; // by template ID, or by name when it is gone
    QList<QVariantList> lines;
    for (const BillOrders::Shipped& s : shipped) {
        // Bills whose template is gone share one answer per template name.
        const QString key = s.templateId > 0 ? QString::number(s.templateId) : s.templateName;
        if (!carriers.contains(key)) {
            // The carrier is read once per key and cached in carriers.
            QString carrier = s.templateId > 0 ? WaybillTemplate::carrierOf(db, s.templateId) : QString();
            if (carrier.isEmpty()) {
                bool ok = false;
                carrier =
                    QInputDialog::getItem(
                        this, QStringLiteral("导出发货单"),
                        QStringLiteral(
                            "模板“%1”还没有设置快递公司。\n请选择发货单上的物流公司（也可以直接输入）：")
                            .arg(s.templateName),
                        carrierNames(), 0, true, &ok)
                        .trimmed();
                // A cancel or an empty answer abandons the whole export; carriers stored for
                // earlier templates stay stored.
                if (!ok || carrier.isEmpty())
                    return;
                // Only a template that still exists keeps the answer.
                if (s.templateId > 0)
                    WaybillTemplate::storeCarrier(db, s.templateId, carrier);
            }
            carriers.insert(key, carrier);
        }
        // Each line is order number, carrier and waybill number, matching the headers below.
        lines.append({s.order, carriers.value(key), s.number});
    }
    const QString file = Seam::current().saveFileName(
        QStringLiteral("导出发货单"), QStringLiteral("Excel文件(*.xlsx)|*.xlsx|CSV文件(*.csv)|*.csv"),
        QStringLiteral("发货单-%1.xlsx")
            .arg(Seam::current().now().date().toString(QStringLiteral("yyyyMMdd"))),
        QStringLiteral("xlsx"));
    // An empty name means the save dialog was cancelled.
    if (file.isEmpty())
        return;
    SpreadsheetWriter::write(
        file, {QStringLiteral("发货单"),
               {QStringLiteral("订单编号"), QStringLiteral("物流公司"), QStringLiteral("运单号")},
               lines});
    showInfo(QStringLiteral("已导出 %1 个订单的发货信息：%2").arg(lines.size()).arg(file));
}

bool HistoryWindow::isEmpty() const {
    return rows()->count() == 0;
}

QVariant HistoryWindow::currentValue(const QString& field) const {
    return rows()->value(currentRow(), field);
}

void HistoryWindow::writeCurrent(const QString& field, const QString& value) {
    // Only the barcode and status may be written; any other field throws.
    if (field != QLatin1String("BillBarCode") && field != QLatin1String("Status"))
        throw AppError(QStringLiteral("不能修改字段 %1").arg(field));
    const int row = currentRow();
    // The value goes straight to the Bills table by the row's key, and rowChanged then redraws
    // that row.
    TableRows::setValue(QStringLiteral("Bills"), field, value, rows()->keyAt(row));
    rows()->rowChanged(row);
}

void HistoryWindow::advance() {
    const int row = currentRow();
    // Example: with 5 rows and the current row 4, 5 >= 5, so the end is flagged and the selection
    // stays.
    if (row + 1 >= rows()->count()) {
        m_atEnd = true;
        return;
    }
    grid()->selectRow(row + 1);
    m_atEnd = false;
}

QList<qint64> HistoryWindow::selectedIds() const {
    QList<int> picked;
    for (const QModelIndex& index : grid()->selectionModel()->selectedRows())
        picked << index.row();
    // With no selection the current row is used; an empty list gives no IDs.
    if (picked.isEmpty() && rows()->count() > 0)
        picked << currentRow();
    // Sorting gives the IDs in list order, not in the order the rows were selected.
    std::sort(picked.begin(), picked.end());
    QList<qint64> ids;
    for (int row : std::as_const(picked))
        ids << rows()->keyAt(row);
    return ids;
}
