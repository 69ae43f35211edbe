/*
 * Builds a batch of waybills from one sender and a list of receivers gathered from the pickers, a
 * parser, pasted text or a workbook, shown in a table bound to the receiver list. prepareBatch
 * must run first, since it fills the lists from the open waybill and gives the table its model.
 * printBatch asks about orders printed before and runs BatchData::confirm before accepting.
 * Alongside, each change to either list restarts a short timer that copies the lists, composes the
 * page and counts waybills with a cut value, fifty per event-loop turn, with a generation number
 * that drops runs made stale.
 */
#include "BatchPrintDialog.h"

#include "AppError.h"
#include "BatchData.h"
#include "BillOrders.h"
#include "Database.h"
#include "DbControls.h"
#include "Guarded.h"
#include "ImportWorkbooks.h"
#include "MemDataSetModel.h"
#include "Messages.h"
#include "OrderImportDialog.h"
#include "OrderRecords.h"
#include "PasteOrdersDialog.h"
#include "PickService.h"
#include "ReportRenderer.h"
#include "Seam.h"
#include "SpreadsheetReader.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

BatchPrintDialog::BatchPrintDialog(PickService* pickers, TaobaoParser taobao, QWidget* parent)
    : QDialog(parent), m_pickers(pickers), m_taobao(std::move(taobao)) {
    setWindowTitle(QStringLiteral("批量打印"));
    resize(900, 620);
    auto* layout = new QVBoxLayout(this);
    // Buttons are never auto-default, so Enter in the dialog does not press one.
    auto button = [this](const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        Guarded::connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    auto* senderBox = new QGroupBox(QStringLiteral("寄件人"), this);
    auto* senderGrid = new QGridLayout(senderBox);
    senderGrid->addWidget(button(QStringLiteral("选取寄件人"), [this] { pickSender(); }), 0, 0);
    // Row 0: name and phones; row 1: company and address, read-only.
    const struct {
        const char* caption;
        const char* field;
        int row, col, span;
    } boxes[] = {{"联系人", "Man", 0, 1, 1},
                 {"手机号码", "Mobile", 0, 3, 1},
                 {"固定电话", "Tel", 0, 5, 1},
                 {"公司名称", "Comp", 1, 1, 1},
                 {"寄件地址", "A", 1, 3, 3}};
    for (const auto& b : boxes) {
        auto* edit = new QLineEdit(senderBox);
        edit->setReadOnly(true);
        edit->setObjectName(QStringLiteral("edtS") + QLatin1String(b.field));
        DbControls::bindLineEdit(edit, &m_senders, QLatin1String(b.field));
        senderGrid->addWidget(new QLabel(QString::fromUtf8(b.caption), senderBox), b.row, b.col);
        senderGrid->addWidget(edit, b.row, b.col + 1, 1, b.span);
    }
    layout->addWidget(senderBox);

    auto* receiverBox = new QGroupBox(QStringLiteral("收件人"), this);
    auto* receiverLayout = new QVBoxLayout(receiverBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(QStringLiteral("选取收件人"), [this] { pickReceivers(); }));
    buttons->addWidget(button(QStringLiteral("淘宝地址"), [this] { pasteAddresses(); }));
    buttons->addWidget(button(QStringLiteral("粘贴地址"), [this] { pasteOrders(); }));
    buttons->addWidget(button(QStringLiteral("删除收件人"), [this] { removeReceiver(); }));
    buttons->addWidget(button(QStringLiteral("清空收件人"), [this] { clearReceivers(); }));
    buttons->addWidget(button(QStringLiteral("导入订单"), [this] { importOrders(); }));
    // Both import buttons run the same import with an empty path, which asks for the file.
    buttons->addWidget(button(QStringLiteral("Excel导入收件人"), [this] { importOrders(); }));
    buttons->addWidget(button(QStringLiteral("获取Excel导入格式"), [] { saveLinkExcel(); }));
    buttons->addStretch();
    receiverLayout->addLayout(buttons);
    m_grid = new QTableView(receiverBox);
    m_grid->setObjectName(QStringLiteral("rows"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    receiverLayout->addWidget(m_grid, 1);
    layout->addWidget(receiverBox, 1);

    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    bottom->addWidget(m_status, 1);
    bottom->addWidget(button(QStringLiteral("批量打印"), [this] { printBatch(); }));
    auto* exit = button(QStringLiteral("退出"), [this] { reject(); });
    bottom->addWidget(exit);
    layout->addLayout(bottom);
    connect(&m_receivers, &MemDataSet::rowsChanged, this, &BatchPrintDialog::updateStatus);
    // The count of waybills with a cut value follows the list, once it rests a moment.
    m_scanDelay.setSingleShot(true);
    // Each change restarts the timer, so the scan begins 300 ms after the last change in a run of
    // them.
    m_scanDelay.setInterval(300);
    connect(&m_scanDelay, &QTimer::timeout, this, [this] { Guarded::run([this] { startCutScan(); }); });
    for (MemDataSet* list : {&m_senders, &m_receivers}) {
        connect(list, &MemDataSet::rowsChanged, &m_scanDelay, qOverload<>(&QTimer::start));
        connect(list, &MemDataSet::fieldChanged, &m_scanDelay, qOverload<>(&QTimer::start));
    }
    connect(&m_receivers, &MemDataSet::currentChanged, this, &BatchPrintDialog::updateStatus);
}

void BatchPrintDialog::prepareBatch() {
    BatchData::prepareBatch(m_records, m_senders, m_receivers);
    // The table gets its model only here, so showColumns and the row link below need this call
    // first.
    m_grid->setModel(new MemDataSetModel(&m_receivers, this));
    showColumns();
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                // Moving the table's current row moves the receiver list's current record; an
                // equal row is left alone.
                if (i.isValid() && i.row() != m_receivers.currentRow())
                    m_receivers.setCurrentRow(i.row());
            });
    updateStatus();
}

void BatchPrintDialog::showColumns() {
    QStringList fields;
    QStringList titles;
    for (const auto& [field, title] : BatchData::gridColumns(m_receivers)) {
        fields << field;
        titles << title;
    }
    static_cast<MemDataSetModel*>(m_grid->model())->setColumns(fields, titles);
}

void BatchPrintDialog::pickSender() {
    MemDataSet picked;
    // A cancelled or empty pick leaves the sender unchanged; otherwise the first picked record
    // replaces it.
    if (!m_pickers || !m_pickers->pickSendMan(picked) || picked.recordCount() == 0)
        return;
    picked.first();
    m_senders.emptyDataSet();
    BatchData::appendContact(picked, m_senders);
}

void BatchPrintDialog::pickReceivers() {
    MemDataSet picked;
    if (!m_pickers || !m_pickers->pickRcvMans(picked))
        return;
    // Every picked record is added, and the list counts as user-added from then on.
    for (picked.first(); !picked.eof(); picked.next())
        BatchData::appendContact(picked, m_receivers);
    m_added = true;
}

void BatchPrintDialog::pasteAddresses() {
    MemDataSet parsed;
    if (!m_taobao || !m_taobao(parsed) || parsed.recordCount() == 0)
        return;
    BatchData::appendContact(parsed, m_receivers);
    m_added = true;
}

void BatchPrintDialog::removeReceiver() {
    // The question defaults to No, and an empty list asks nothing.
    if (m_receivers.recordCount() > 0 && askYesNo(QStringLiteral("确定要删除当前收件人吗？"), Answer::No))
        m_receivers.deleteCurrent();
}

void BatchPrintDialog::clearReceivers() {
    if (m_receivers.recordCount() > 0 && askYesNo(QStringLiteral("确定要清空全部收件人吗？"), Answer::No))
        m_receivers.emptyDataSet();
}

void BatchPrintDialog::importOrders(const QString& path) {
    const QString file = path.isEmpty() ? Seam::current().openFileName(QStringLiteral("选择Excel文件"),
                                                                       SpreadsheetReader::openFilter())
                                        : path;
    if (file.isEmpty())
        return;
    const SheetData sheet = SpreadsheetReader::read(file);
    // Reader notes are shown but do not stop the import.
    if (!sheet.notes.isEmpty())
        showWarning(sheet.notes.join(QLatin1Char('\n')));
    OrderImportDialog mapping(sheet, file, this);
    if (mapping.exec() != QDialog::Accepted)
        return;
    const OrderRecords::Table orders = OrderRecords::build(sheet, mapping.keys());
    // The imported orders are the batch; receivers the user added go only when asked to.
    if (!m_added || m_receivers.recordCount() == 0 ||
        askYesNo(
            QStringLiteral("列表中已有 %1 个收件人。导入的订单是否替换它们？\n（选“否”：订单加在它们后面）")
                .arg(m_receivers.recordCount()),
            Answer::No))
        m_receivers.emptyDataSet();
    m_added = true;
    // Orders with neither a receiver name nor a company are dropped and counted.
    const int dropped = BatchData::appendRecords(orders, m_receivers);
    showColumns();
    // Said only when the list differs from the rows of the sheet.
    QStringList notes;
    // Example: 10 lines read with 2 skipped and 5 orders built gives 5 + 2 < 10, so the note says
    // 8 lines became 5 waybills.
    if (orders.rows.size() + orders.skipped < orders.linesRead)
        notes << QStringLiteral("表格的 %1 行商品合并为 %2 张快递单。")
                     .arg(orders.linesRead - orders.skipped)
                     .arg(orders.rows.size());
    if (orders.skipped > 0)
        notes << QStringLiteral("%1 行既没有收件人也没有商品，已跳过。").arg(orders.skipped);
    if (dropped > 0)
        notes << QStringLiteral("%1 单没有收件人姓名和公司，未加入列表。").arg(dropped);
    if (!notes.isEmpty())
        showInfo(notes.join(QLatin1Char('\n')));
}

void BatchPrintDialog::pasteOrders() {
    PasteOrdersDialog paste(this);
    if (paste.exec() != QDialog::Accepted)
        return;
    for (const PastedAddress& a : paste.orders()) {
        m_receivers.append();
        for (const auto& [field, value] : a.fields())
            m_receivers.setValue(field, value);
        m_receivers.post();
    }
    // An empty paste keeps the flag as it was.
    m_added = !paste.orders().isEmpty() || m_added;
}

void BatchPrintDialog::printBatch() {
    // Asked before anything is drawn: 否 keeps the list as it is, to drop the printed orders.
    const QString again = BillOrders::againQuestion(
        BillOrders::printedBefore(Database::instance()->connection(), BatchData::orderNumbers(m_receivers)));
    if (!again.isEmpty() && !askYesNo(again, Answer::No))
        return;
    // True only when the question was asked and answered Yes, since No returned above.
    m_againAgreed = !again.isEmpty();
    // A message from confirm is shown and stops the print; m_batchOk stays false and the dialog
    // stays open.
    const QString message = BatchData::confirm(m_records, m_senders, m_receivers);
    if (!message.isEmpty()) {
        showInfo(message);
        return;
    }
    m_batchOk = true;
    accept();
}

QString BatchPrintDialog::statusText() const {
    QString text = QStringLiteral("第%1条 共%2条")
                       .arg(m_receivers.recordCount() ? m_receivers.currentRow() + 1 : 0)
                       .arg(m_receivers.recordCount());
    // An unknown count (-1) or zero adds nothing.
    if (m_cutWaybills > 0)
        text += QStringLiteral("，其中 %1 张快递单有内容放不下（预览时红框标出）").arg(m_cutWaybills);
    return text;
}

// The waybills of the list as they would print, measured a few at a time so the window
// stays responsive with thousands of them. Each part refers to the one before it.
struct BatchPrintDialog::CutScan {
    MemDataSet records;
    ReportPage page;
    // Optional because it is built from page, which is composed only after records are filled.
    std::optional<ReportRenderer::Measurer> measurer;
    int next = 0;
    int cut = 0;
};

// Defaulted here, where CutScan is complete, since destroying the unique_ptr needs its full type.
BatchPrintDialog::~BatchPrintDialog() = default;

void BatchPrintDialog::setComposer(Composer composer) {
    m_composer = std::move(composer);
    // A new composer schedules a fresh count.
    m_scanDelay.start();
}

void BatchPrintDialog::startCutScan() {
    // Dropping the running scan and bumping the generation makes any queued continuation of it
    // return at once; the count is unknown until this scan finishes.
    m_scan.reset();
    ++m_scanGeneration;
    m_cutWaybills = -1;
    // Without a composer the count stays unknown.
    if (!m_composer)
        return;
    auto scan = std::make_unique<CutScan>();
    MemDataSet senders;
    MemDataSet receivers;
    senders.assign(m_senders);
    // The scan works on copies, so confirm and composing leave the dialog's own lists and records
    // untouched.
    receivers.assign(m_receivers);
    scan->records.assign(m_records);
    // A batch that confirm rejects gets no count, and the status shows none.
    if (!BatchData::confirm(scan->records, senders, receivers).isEmpty()) {
        updateStatus();
        return;
    }
    // The page is composed against the scan's own records, which live as long as the scan.
    scan->page = m_composer(&scan->records);
    scan->measurer.emplace(scan->page);
    m_scan = std::move(scan);
    continueCutScan(m_scanGeneration);
}

void BatchPrintDialog::continueCutScan(int generation) {
    if (!m_scan || generation != m_scanGeneration)
        return;
    const int count = m_scan->records.recordCount();
    // Fifty records per turn: 120 records take three turns, of 50, 50 and 20.
    for (const int end = std::min(count, m_scan->next + 50); m_scan->next < end; ++m_scan->next)
        if (!m_scan->measurer->cuts(m_scan->next).isEmpty())
            ++m_scan->cut;
    if (m_scan->next < count) {
        // The continuation runs on a later event-loop turn with the dialog as context, and the
        // generation check drops it when a newer scan has started.
        QTimer::singleShot(0, this,
                           [this, generation] { Guarded::run([&] { continueCutScan(generation); }); });
        return;
    }
    // Finished: the count is published and the scan freed.
    m_cutWaybills = m_scan->cut;
    m_scan.reset();
    updateStatus();
}

void BatchPrintDialog::updateStatus() {
    m_status->setText(statusText());
}
