/*
 * Runs the windowless commands: run checks and strips the global options, looks the command up in
 * the commands() table, parses its options, opens the store (read-only only where the table
 * allows) and hands over to dispatch; parse-address and migrate it handles itself. Each command
 * returns Done or Incomplete, or throws UsageError (usage printed, exit BadUsage) or AppError
 * (exit Failed), and run closes the store on each of these paths. Messages go to stderr through
 * say; only calibrate's values and parse-address's fields go to stdout, for scripts to read.
 */
#include "CommandLine.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "BatchData.h"
#include "Calibration.h"
#include "ColumnMapping.h"
#include "ContactImport.h"
#include "Contacts.h"
#include "DataMaintenance.h"
#include "Database.h"
#include "DbSettings.h"
#include "LiveFiles.h"
#include "Migration.h"
#include "NumberPool.h"
#include "Options.h"
#include "OrderRecords.h"
#include "PastedAddress.h"
#include "PastedOrders.h"
#include "PrintJobs.h"
#include "PrintService.h"
#include "ReportRenderer.h"
#include "Reprint.h"
#include "Seam.h"
#include "SpreadsheetReader.h"
#include "Startup.h"
#include "TemplateList.h"
#include "TextEncoding.h"
#include "TextTrim.h"
#include "Waybill.h"
#include "WaybillPrint.h"
#include "WaybillTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace CommandLine {

namespace {

// A command, the options it takes (with a value / alone), and whether it may work on a
// store that cannot be written.
struct CommandSyntax {
    QString name;
    QStringList valueOptions;
    QStringList flagOptions;
    // True for print, export-template, backup and parse-address; run turns it into
    // Startup::Access::ReadOnlyAllowed.
    bool readOnlyAllowed = false;
};

// Built once, on the first call. dispatch tests names one by one and treats any name it does not
// test as restore, so a new entry here needs its own branch there, or in run like parse-address
// and migrate.
const QList<CommandSyntax>& commands() {
    static const QList<CommandSyntax> commands{
        {"print",
         {"template", "receivers", "records", "map", "sender", "set", "pdf", "printer", "copies",
          "as-printer"},
         {"sender-default", "as-printed", "no-history", "print-again"},
         true},
        {"calibrate", {"printer", "template", "dx", "dy", "sx", "sy"}, {}, false},
        {"reprint", {"bill", "printer", "pdf"}, {}, false},
        {"import-contacts", {"type", "map"}, {}, false},
        {"import-codes", {}, {}, false},
        {"export-template", {}, {}, true},
        {"import-template", {"rename"}, {}, false},
        {"backup", {}, {}, true},
        {"restore", {}, {"yes"}, false},
        {"parse-address", {}, {}, true},
        {"migrate", {"to", "from"}, {}, false},
        {"serve", {"port"}, {}, false},
    };
    return commands;
}

// Linear search; nullptr for an unknown name or an empty string, which classify and run both rely
// on.
const CommandSyntax* find(const QString& name) {
    for (const CommandSyntax& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

// A call the program does not understand: the usage goes to stderr, exit 2.
struct UsageError {
    QString text;
};

struct Options {
    QStringList positional;
    // A multi-hash so value options such as --set and --bill may be given more than once;
    // values(name) yields all of them.
    QMultiHash<QString, QString> values; // --name value
    QSet<QString> flags;                 // --name

    QString value(const QString& name) const { return values.value(name); }
    // True whether the option was given alone or with a value.
    bool has(const QString& name) const { return flags.contains(name) || values.contains(name); }
};

// Every argument not starting with "--" is positional, single-dash ones included. A value option
// takes the next argument whatever it looks like, so "--set --x" sets "--x". Example for print:
// ["--template", "A", "--pdf", "o.pdf", "extra"] gives template=A, pdf=o.pdf and positional
// ["extra"]. An unknown option, or "--" alone, throws UsageError naming the command.
Options parse(const QStringList& args, const CommandSyntax& syntax) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            o.positional << a;
        } else if (syntax.valueOptions.contains(a.mid(2))) {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 需要一个值").arg(a)};
            o.values.insert(a.mid(2), args[++i]);
        } else if (syntax.flagOptions.contains(a.mid(2))) {
            o.flags.insert(a.mid(2));
        } else {
            throw UsageError{QStringLiteral("%1 没有选项 %2").arg(syntax.name, a)};
        }
    }
    return o;
}

// Names and texts from files and arguments are part of what is said: nothing in them may
// steer the terminal.
void say(const QString& text) {
    std::fprintf(stderr, "%s\n", withoutControls(text).toUtf8().constData());
}

// A sheet, with what could not be read as the spreadsheet program shows it said first.
SheetData readSheet(const QString& path) {
    // The reader's notes are said as soon as the sheet is read, before the caller works on it.
    SheetData sheet = SpreadsheetReader::read(path);
    for (const QString& note : std::as_const(sheet.notes))
        say(note);
    return sheet;
}

int templateId(const QString& name) {
    const int id = TemplateList::idOf(name);
    // TemplateList::idOf answers 0 for a name it does not know.
    if (id == 0)
        throw AppError(QStringLiteral("没有名为“%1”的模板").arg(name));
    return id;
}

int copies(const Options& o) {
    // Absent means one copy; "0", "100" or "2x" are usage errors.
    if (!o.has(QStringLiteral("copies")))
        return 1;
    bool ok = false;
    const int copies = o.value(QStringLiteral("copies")).toInt(&ok);
    if (!ok || copies < 1 || copies > 99)
        throw UsageError{QStringLiteral("--copies 需要 1 到 99 之间的整数")};
    return copies;
}

// The PDF appears whole under its name, or not at all. A PDF that counts as printed is
// written down as printed before it is made: a run killed on the way leaves its numbers
// used, never free while a PDF carries them.
void writePdf(const ReportPage& page, const QString& pdf, const ReportRenderer::Progress& progress,
              QList<ReportRenderer::Cut>* cuts, WaybillPrint* recorder) {
    // pageCount() is taken as the record count. The recorder is told of records 0 to that count
    // before the file is written; if starting refuses, its outcome becomes the error.
    const int records = page.pageCount();
    if (recorder) {
        if (!recorder->starting(0, records, {}))
            throw AppError(recorder->outcome());
        recorder->handing(0, records);
    }
    LiveFiles::refuse(pdf);
    // Rendered into a side file and only then moved over the target name.
    const QString temp = AtomicFile::tempPathFor(pdf);
    if (!ReportRenderer::writePdf(page, temp, progress, cuts) || !AtomicFile::replace(temp, pdf)) {
        QFile::remove(temp);
        // On failure the side file is removed and the recorder hears that 0 records were handed,
        // before the error is thrown.
        if (recorder)
            recorder->handed(0, 0);
        throw AppError(
            QStringLiteral("无法写入文件 %1（磁盘已满或没有写入权限），未输出任何快递单。").arg(pdf));
    }
}

// One waybill per receiver row (or one from the --set values), rendered by the one renderer.
int print(const Options& o) {
    const QString name = o.value(QStringLiteral("template"));
    const QString pdf = o.value(QStringLiteral("pdf"));
    const QString printer = o.value(QStringLiteral("printer"));
    // Exactly one of --pdf and --printer: equal emptiness means both or neither was given, and an
    // empty value counts as not given.
    if (name.isEmpty() || pdf.isEmpty() == printer.isEmpty())
        throw UsageError{QStringLiteral("print 需要 --template 以及 --pdf 或 --printer 之一")};
    // A printer run is always recorded; a PDF only with --as-printed.
    const bool asPrinted = !printer.isEmpty() || o.has(QStringLiteral("as-printed"));
    // A read-only store is refused only for a recorded run; an unrecorded PDF can still be made.
    if (asPrinted && Database::instance()->readOnly())
        throw AppError(QStringLiteral("%1，无法记录打印（编码和打印历史）。")
                           .arg(Database::instance()->readOnlyReason()));
    // Checked before anything is drawn or printed: the system would otherwise fall back
    // to its default printer.
    if (!printer.isEmpty() && QPrinterInfo::printerInfo(printer).isNull())
        throw AppError(QStringLiteral("没有名为“%1”的打印机").arg(printer));
    // --copies is checked before the template is looked up, so a bad count fails as usage even
    // with an unknown template name.
    const int copyCount = copies(o);
    const QString asPrinter = o.value(QStringLiteral("as-printer"));
    if (!asPrinter.isEmpty() && pdf.isEmpty())
        throw UsageError{QStringLiteral("--as-printer 只用于 --pdf")};
    const int id = templateId(name);
    // --receivers gives one waybill per contact row, --records one per order (optionally through a
    // map file); the two exclude each other.
    if (o.has(QStringLiteral("receivers")) && o.has(QStringLiteral("records")))
        throw UsageError{QStringLiteral("--receivers 和 --records 只能用一个")};
    if (o.has(QStringLiteral("map")) && !o.has(QStringLiteral("records")))
        throw UsageError{QStringLiteral("--map 只用于 --records")};
    SheetData receivers;
    if (o.has(QStringLiteral("receivers")))
        receivers = readSheet(o.value(QStringLiteral("receivers")));
    // An order export: every mapped field of each order, by the mapping file or the
    // titles the program knows.
    OrderRecords::Table orders;
    if (o.has(QStringLiteral("records"))) {
        const SheetData sheet = readSheet(o.value(QStringLiteral("records")));
        const QStringList keys =
            o.has(QStringLiteral("map"))
                ? ColumnMapping::fromMapFile(o.value(QStringLiteral("map")), sheet.headers)
                : ColumnMapping::propose(sheet.headers);
        ColumnMapping::requireReceiver(keys);
        orders = OrderRecords::build(sheet, keys);
        if (orders.skipped > 0)
            say(QStringLiteral("%1 行既没有收件人也没有商品，已跳过。").arg(orders.skipped));
    }

    Waybill doc;
    doc.prepareDataSet();
    doc.loadOptions();
    // A read-only store reaches this only for an unrecorded PDF, since the check above throws
    // otherwise; no numbers are drawn then.
    if (Database::instance()->readOnly())
        doc.drawNoNumbers();
    // The paper size is checked before anything is bound, and dataSet must point at the waybill's
    // record before setTemplate takes ownership of the model.
    auto model = std::make_unique<WaybillTemplate>(id, Database::instance()->connection());
    WaybillTemplate::checkPaperSize(model->pageWidthCm, model->pageHeightCm);
    model->dataSet = &doc.record();
    doc.setTemplate(std::move(model), id, name);
    // The record starts empty with one row, which --set, the sender and the batch build on.
    doc.record().emptyDataSet();
    doc.record().append();
    for (const QString& set : o.values.values(QStringLiteral("set"))) {
        // The key is everything before the first "=" and must be a field of the record: "X=1" sets
        // X to "1", "A=b=c" sets A to "b=c", while "=x" (eq 0) and "abc" (eq -1) are refused.
        const qsizetype eq = set.indexOf(QLatin1Char('='));
        const QString key = set.left(eq);
        if (eq <= 0 || !doc.record().hasField(key))
            throw AppError(QStringLiteral("--set %1：没有这个字段").arg(set));
        doc.record().setValue(key, set.mid(eq + 1));
    }
    // --sender wins when both it and --sender-default are given; the named sender must exist.
    if (o.has(QStringLiteral("sender"))) {
        MemDataSet sender;
        Contacts::loadSendersNamed(sender, o.value(QStringLiteral("sender")));
        if (sender.recordCount() == 0)
            throw AppError(QStringLiteral("没有名为“%1”的寄件人").arg(o.value(QStringLiteral("sender"))));
        doc.fillContact(sender, QStringLiteral("S_"));
    } else if (o.has(QStringLiteral("sender-default"))) {
        doc.fillDefaultSender();
    }
    doc.record().post();

    MemDataSet records;
    // records starts as a copy of this one record; for a batch, confirm turns it into one record
    // per receiver, each starting from it.
    records.assign(doc.record());
    MemDataSet receiverRows;
    if (o.has(QStringLiteral("receivers")) || o.has(QStringLiteral("records"))) {
        MemDataSet senderRows;
        // prepareBatch puts the waybill's sender into senderRows and seeds receiverRows from the
        // waybill's receiver.
        BatchData::prepareBatch(records, senderRows, receiverRows);
        if (o.has(QStringLiteral("receivers"))) {
            BatchData::appendWorkbook(receivers, receiverRows);
        } else {
            receiverRows.emptyDataSet(); // one waybill per order: a receiver given by --set is no order
            // appendRecords answers how many orders it dropped for lacking both name and company.
            if (const int dropped = BatchData::appendRecords(orders, receiverRows); dropped > 0)
                say(QStringLiteral("%1 单没有收件人姓名和公司，未打印。").arg(dropped));
        }
        if (const QString message = BatchData::confirm(records, senderRows, receiverRows); !message.isEmpty())
            throw AppError(message);
    }
    // Progress is said at each multiple of 200 records, and only for batches of at least 200; the
    // callback always answers true, so the build is never cancelled here.
    doc.fillBatch(records, [total = records.recordCount()](int done) {
        if (total >= 200 && done % 200 == 0)
            say(QStringLiteral("准备 %1/%2").arg(done).arg(total));
        return true;
    });
    // Order numbers come from the receiver rows, which stay empty when neither --receivers nor
    // --records was given.
    doc.setOrderNumbers(BatchData::orderNumbers(receiverRows));
    // Told before anything is drawn or sent: a waybill the history would refuse is not
    // printed unless asked to go without history.
    const bool saveBill = !o.has(QStringLiteral("no-history")) && ::Options::SaveHistory.read();
    std::optional<WaybillPrint> recorder;
    if (asPrinted) {
        // The recorder exists only for recorded runs. Its refusal and the repeat-order question
        // are both answered before compose, so nothing is drawn or sent when either stops the run;
        // --no-history and --print-again are the ways past them.
        recorder.emplace(doc, saveBill);
        if (const QString refusal = recorder->refusal(); !refusal.isEmpty())
            throw AppError(
                QStringLiteral("%1：没有打印。要照样打印而不记打印历史，请加 --no-history。").arg(refusal));
        if (const QString again = doc.ordersAgainQuestion();
            !again.isEmpty() && !o.has(QStringLiteral("print-again")))
            throw AppError(QStringLiteral("%1\n没有打印。确要再打印，请加 --print-again。").arg(again));
    }
    ReportPage page = doc.compose();
    page.copies = copyCount;
    // The printer's calibration for this template: the one printed to, or the one named.
    const QString calibratedFor = printer.isEmpty() ? asPrinter : printer;
    if (!calibratedFor.isEmpty())
        page.calibration = Calibration::load(Database::instance()->connection(), calibratedFor, id);
    auto progress = [](int done, int total) {
        if (total >= 200 && done % 200 == 0)
            say(QStringLiteral("输出 %1/%2").arg(done).arg(total));
        return true;
    };
    QList<ReportRenderer::Cut> cuts;
    // Null for an unrecorded PDF. On the printer path asPrinted is always true, so recording is
    // never null there, which the dereferences below rely on.
    WaybillPrint* recording = recorder ? &*recorder : nullptr;
    int result = Done;
    if (!pdf.isEmpty()) {
        // writePdf throws on any failure, so the next line runs only once the file exists; handed
        // then records every page, and a false answer leaves the PDF made but the run Incomplete.
        writePdf(page, pdf, progress, &cuts, recording);
        if (recording && !recording->handed(0, page.pageCount())) {
            say(recording->outcome());
            result = Incomplete;
        }
    } else if (const int sent = PrintJobs::sendTo(printer, page, progress, &cuts, recording); sent == 0) {
        throw AppError(recording->outcome().isEmpty()
                           ? QStringLiteral("打印失败：打印机“%1”没有接受打印任务。").arg(printer)
                           : recording->outcome());
    } else if (sent < page.pageCount()) {
        // Stopped by the printer, or by this program when it could not keep a job's record:
        // the outcome then says which.
        if (recording->outcome().isEmpty())
            say(QStringLiteral("打印机“%1”在第 %2 张之后不再接受打印任务：前 %2 张（共 %3 "
                               "张）已打印并记录，其余没有打印，单号已退回。")
                    .arg(printer)
                    .arg(sent)
                    .arg(page.pageCount()));
        else
            say(QStringLiteral("前 %1 张（共 %2 张）已送到打印机“%3”，其余没有打印，单号已退回。\n%4")
                    .arg(sent)
                    .arg(page.pageCount())
                    .arg(printer, recording->outcome()));
        result = Incomplete;
    } else if (!recording->outcome().isEmpty()) {
        say(recording->outcome());
        result = Incomplete;
    }
    // The cut warning is only said; a missing number or unknown template fields below also make
    // the run Incomplete.
    if (const QString warning = ReportRenderer::cutWarning(cuts); !warning.isEmpty())
        say(warning);
    if (const QString missing = doc.withoutNumberMessage(); !missing.isEmpty()) {
        say(missing);
        result = Incomplete;
    }
    if (const QString unknown = doc.waybillTemplate()->unknownFieldsMessage(); !unknown.isEmpty()) {
        say(unknown);
        result = Incomplete;
    }
    // An export's numbers, and those of waybills a printer did not take, go back to the pool.
    doc.returnNumbers();
    // Done only when the output went out whole, the recorder had nothing to report, every record
    // got a number and the template named no unknown fields.
    return result;
}

// --dx/--dy/--sx/--sy as stored for the printer and template; without them the stored values.
int calibrate(const Options& o) {
    // The printer name is trimmed, the template name is not.
    const QString printer = o.value(QStringLiteral("printer")).trimmed();
    const QString name = o.value(QStringLiteral("template"));
    if (printer.isEmpty() || name.isEmpty())
        throw UsageError{QStringLiteral(
            "用法：calibrate --printer NAME --template NAME [--dx MM] [--dy MM] [--sx PCT] [--sy PCT]")};
    const int id = templateId(name);
    Calibration c = Calibration::load(Database::instance()->connection(), printer, id);
    // Each option name paired with the calibration field it overwrites; an option not given keeps
    // the loaded value.
    const std::pair<const char*, double*> values[] = {
        {"dx", &c.dxMm}, {"dy", &c.dyMm}, {"sx", &c.sxPercent}, {"sy", &c.syPercent}};
    bool changed = false;
    for (const auto& [key, target] : values) {
        if (!o.has(QLatin1String(key)))
            continue;
        bool ok = false;
        *target = o.value(QLatin1String(key)).toDouble(&ok);
        if (!ok)
            throw UsageError{QStringLiteral("--%1 需要一个数").arg(QLatin1String(key))};
        changed = true;
    }
    // Saved only when a value changed, then loaded again so the printed values are those the store
    // holds.
    if (changed)
        Calibration::save(Database::instance()->connection(), printer, id, c);
    c = Calibration::load(Database::instance()->connection(), printer, id);
    // Key=value lines on stdout with one decimal: --dx 1.24 prints dx=1.2.
    std::printf("printer=%s\ntemplate=%s\ndx=%.1f\ndy=%.1f\nsx=%.1f\nsy=%.1f\n",
                withoutControls(printer).toUtf8().constData(), withoutControls(name).toUtf8().constData(),
                c.dxMm, c.dyMm, c.sxPercent, c.syPercent);
    return Done;
}

// Waybills of the history again, with their stored values; counted when printed.
int reprintBills(const Options& o) {
    const QString pdf = o.value(QStringLiteral("pdf"));
    const QString printer = o.value(QStringLiteral("printer"));
    // --bill may be repeated, one waybill number each.
    const QStringList numbers = o.values.values(QStringLiteral("bill"));
    if (numbers.isEmpty() || pdf.isEmpty() == printer.isEmpty())
        throw UsageError{QStringLiteral("用法：reprint --bill NUMBER... (--printer NAME | --pdf FILE)")};
    if (!printer.isEmpty() && QPrinterInfo::printerInfo(printer).isNull())
        throw AppError(QStringLiteral("没有名为“%1”的打印机").arg(printer));
    std::vector<Reprint::Job> jobs = Reprint::prepare(Reprint::rowsOfNumbers(numbers));
    // More than one job means the bills used different templates, and one PDF file holds one job
    // only.
    if (!pdf.isEmpty() && jobs.size() > 1)
        throw AppError(QStringLiteral("这些快递单用了不同的模板，请分别输出 PDF"));
    for (Reprint::Job& job : jobs) {
        if (!pdf.isEmpty()) {
            // A PDF reprint gets neither calibration nor counter.
            if (!ReportRenderer::writePdf(job.page, pdf))
                throw AppError(QStringLiteral("无法写入文件 %1（磁盘已满或没有写入权限）。").arg(pdf));
            continue;
        }
        // Each job is calibrated for the printer and its own template.
        job.page.calibration =
            Calibration::load(Database::instance()->connection(), printer, job.page.templateId);
        Reprint::Counter counter(job.billIds);
        // Fewer records sent than pages stops the run; jobs already sent stay sent.
        if (PrintJobs::sendTo(printer, job.page, {}, nullptr, &counter) < job.page.pageCount())
            throw AppError(counter.outcome().isEmpty()
                               ? QStringLiteral("打印失败：打印机“%1”没有接受打印任务。").arg(printer)
                               : counter.outcome());
    }
    return Done;
}

int importSheet(const Options& o, bool codes) {
    // import-codes and import-contacts share the reading: one positional FILE, read through
    // readSheet into a preview dataset.
    if (o.positional.size() != 1)
        throw UsageError{codes ? QStringLiteral("用法：import-codes FILE")
                               : QStringLiteral("用法：import-contacts FILE --type S|R")};
    // Upper-cased, so "s" and "r" are accepted; import-codes takes no --type at all.
    const QString type = o.value(QStringLiteral("type")).toUpper();
    if (!codes && type != QLatin1String("S") && type != QLatin1String("R"))
        throw UsageError{QStringLiteral("--type 必须是 S（寄件人）或 R（收件人）")};
    MemDataSet preview;
    ContactImport::toDataSet(readSheet(o.positional.first()), preview);
    int added = 0;
    QString note;
    if (codes) {
        const NumberPool::Imported result = NumberPool::import(preview);
        added = result.added;
        note = NumberPool::skippedNote(result.skipped);
    } else {
        // Contacts drop blank rows and use the same column mapping as --records: the map file when
        // given, else keys proposed from the titles.
        ContactImport::dropBlankRows(preview);
        const QStringList titles = ContactImport::titles(preview);
        const QStringList keys = o.has(QStringLiteral("map"))
                                     ? ColumnMapping::fromMapFile(o.value(QStringLiteral("map")), titles)
                                     : ColumnMapping::propose(titles);
        const ContactImport::Outcome done = ContactImport::import(preview, type, keys);
        added = done.added;
        if (done.skipped > 0)
            note = QStringLiteral("%1 行没有联系人信息，已跳过。").arg(done.skipped);
    }
    // Nothing added is a failure, with the skip note appended to the message.
    if (added == 0)
        throw AppError(QStringLiteral("没有导入任何数据。") + note);
    say(QStringLiteral("导入成功，共%1条。").arg(added) + note);
    return Done;
}

int importTemplate(const Options& o) {
    if (o.positional.size() != 1)
        throw UsageError{QStringLiteral("用法：import-template FILE [--rename NEWNAME]")};
    const QString wanted = o.value(QStringLiteral("rename"));
    // Given but blank, as "--rename ' '", is a usage error; absent means the file's own name is
    // kept.
    if (o.has(QStringLiteral("rename")) && wanted.trimmed().isEmpty())
        throw UsageError{QStringLiteral("--rename 需要一个不为空的新名称")};
    QString clash;
    // A template with id 0, only to call importTemplate on.
    WaybillTemplate any(0, Database::instance()->connection());
    // The name asked for is used whether or not the file's own name is free.
    const bool added = any.importTemplate(
        o.positional.first(),
        [&clash](QString& name) {
            clash = name;
            return false;
        },
        wanted);
    // The message depends on whether a new name was already asked for.
    if (!added)
        throw AppError(wanted.isEmpty()
                           ? QStringLiteral("模板名称“%1”已存在，请用 --rename 指定新名称").arg(clash)
                           : QStringLiteral("模板名称“%1”已存在，请换一个名称").arg(clash));
    say(QStringLiteral("导入成功"));
    return Done;
}

// The paste parser on pasted text: the receiver fields of each order it holds, orders
// separated by a blank line; what an order lacks goes to stderr. Text without a receiver
// is said and skipped; an order that could not be told apart from the next is left out
// (exit 3).
int parseAddress(const Options& o) {
    if (o.positional.size() > 1)
        throw UsageError{QStringLiteral("用法：parse-address [FILE]")};
    QFile in;
    // Without FILE, standard input is read.
    if (o.positional.isEmpty()) {
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw AppError(QStringLiteral("无法读取标准输入"));
    } else {
        LiveFiles::refuse(o.positional.first());
        in.setFileName(o.positional.first());
        if (!in.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("无法打开文件 %1").arg(o.positional.first()));
    }
    QStringList blocks;
    int order = 0;
    int left = 0;
    // Input is decoded, then split into orders; order counts every block, skipped or not, so
    // messages number them as pasted.
    for (const QString& text : splitOrders(TextEncoding::decodeLegacy(in.readAll()))) {
        ++order;
        const PastedAddress address = PastedAddress::parse(text);
        // Text with no receiver is said and skipped but does not make the run Incomplete.
        if (!address.parsed) {
            say(QStringLiteral("第%1单没有识别出收件人信息：%2").arg(order).arg(text.simplified()));
            continue;
        }
        // Several orders run together are counted in left and make the run Incomplete.
        if (address.severalOrders) {
            say(QStringLiteral(
                    "第%1单未能识别：像是几单连在一起，没有输出，请把各单分开（每单之间空一行）：%2")
                    .arg(order)
                    .arg(text.simplified()));
            ++left;
            continue;
        }
        QString out;
        // Only fields with a value are written, one R_<suffix>=value line each.
        for (const auto& [suffix, value] : address.fields())
            if (!value.isEmpty())
                out += QStringLiteral("R_%1=%2\n").arg(suffix, value);
        blocks << out;
        // An order with fields missing is still output; the gaps are only said.
        if (const QStringList missing = address.missing(); !missing.isEmpty())
            say(QStringLiteral("第%1单未能识别：%2").arg(order).arg(missing.join(QStringLiteral("、"))));
    }
    if (blocks.isEmpty())
        throw AppError(QStringLiteral("没有识别出收件人信息：请粘贴含姓名、电话和地址的文字。"));
    // Each block ends in a newline and the join adds another, so "R_A=x\n" and "R_B=y\n" give
    // "R_A=x\n\nR_B=y\n", orders split by a blank line.
    std::fputs(blocks.join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    if (left > 0) {
        // The output already written stays; the count of left-out orders follows on stderr.
        say(QStringLiteral("%1 单未能识别，没有输出。").arg(left));
        return Incomplete;
    }
    return Done;
}

// The only thing the signal handler touches; the timer in serve polls it, so no Qt call is made
// from inside a handler.
volatile std::sig_atomic_t stopAsked = 0;

// The print service until the process is told to stop (Ctrl+C, SIGTERM): a task under way
// ends after its current document, its numbers recorded or given back.
int serve(const Options& o) {
    if (!o.positional.isEmpty())
        throw UsageError{QStringLiteral("用法：serve [--port N]")};
    // 0 when --port is absent; service.port() reports the port in use either way.
    quint16 port = 0;
    if (o.has(QStringLiteral("port"))) {
        bool ok = false;
        const int value = o.value(QStringLiteral("port")).toInt(&ok);
        if (!ok || value < 1 || value > 65535)
            throw UsageError{QStringLiteral("--port 需要 1 到 65535 之间的端口号")};
        port = quint16(value);
    }
    PrintService service;
    // The service's log lines go to stderr like every other message.
    QObject::connect(&service, &PrintService::logged, &service, [](const QString& line) { say(line); });
    if (const QString failure = service.start(port); !failure.isEmpty())
        throw AppError(failure);
    say(QStringLiteral("打印服务已启动：ws://127.0.0.1:%1（按 Ctrl+C 停止）").arg(service.port()));
    // Reset before the handlers are installed, so a stop asked during an earlier serve in the same
    // process does not end this one at once.
    stopAsked = 0;
    // A lambda without captures converts to the plain function pointer std::signal needs.
    for (int sig : {SIGINT, SIGTERM})
        std::signal(sig, [](int) { stopAsked = 1; });
    QTimer watch;
    // Checked every 100 ms inside the event loop: stop runs there, then quit makes exec below
    // return.
    QObject::connect(&watch, &QTimer::timeout, &service, [&service] {
        if (!stopAsked)
            return;
        service.stop();
        QCoreApplication::quit();
    });
    watch.start(100);
    QCoreApplication::exec();
    say(QStringLiteral("打印服务已停止"));
    return Done;
}

int dispatch(const CommandSyntax& syntax, const Options& o) {
    const QString& command = syntax.name;
    if (command == QLatin1String("print"))
        return print(o);
    if (command == QLatin1String("import-contacts"))
        return importSheet(o, false);
    if (command == QLatin1String("import-codes"))
        return importSheet(o, true);
    if (command == QLatin1String("import-template"))
        return importTemplate(o);
    if (command == QLatin1String("calibrate"))
        return calibrate(o);
    if (command == QLatin1String("reprint"))
        return reprintBills(o);
    if (command == QLatin1String("serve"))
        return serve(o);
    if (command == QLatin1String("export-template")) {
        if (o.positional.size() != 2)
            throw UsageError{QStringLiteral("用法：export-template NAME FILE")};
        // templateId throws for an unknown name before any file is written.
        WaybillTemplate(templateId(o.positional[0]), Database::instance()->connection())
            .exportTemplate(o.positional[1]);
        return Done;
    }
    if (command == QLatin1String("backup")) {
        if (o.positional.size() > 1)
            throw UsageError{QStringLiteral("用法：backup [FILE]")};
        // Without FILE the backup goes to the backup folder under a name proposed from today's
        // date, taken from Seam's clock.
        const QString file =
            o.positional.isEmpty()
                ? QDir(DataMaintenance::backupFolder())
                      .filePath(DataMaintenance::proposedBackupName(Seam::current().now().date()))
                : o.positional.first();
        DataMaintenance::backup(file);
        say(QStringLiteral("备份成功：%1").arg(file));
        return Done;
    }
    // Every other command that reaches here is restore.
    if (o.positional.size() != 1)
        throw UsageError{QStringLiteral("用法：restore FILE [--yes]")};
    // False means the restore was declined for want of --yes, and nothing changed.
    if (!DataMaintenance::restore(o.positional.first(), o.has(QStringLiteral("yes"))))
        throw AppError(
            QStringLiteral("没有恢复，数据未改变。确要恢复（这些打印历史不再保留），请加 --yes。"));
    say(QStringLiteral("恢复成功"));
    return Done;
}

// The data directory's database into an empty shared one, or a shared one into a new
// data directory.
int migrate(const Options& o, QStringList& args) {
    const bool to = o.has(QStringLiteral("to"));
    // Exactly one of --to and --from, and no positional arguments.
    if (to == o.has(QStringLiteral("from")) || !o.positional.isEmpty())
        throw UsageError{QStringLiteral(
            "用法：migrate --to postgresql://用户@主机:端口/数据库名  或  migrate --from 同上")};
    const std::optional<DbSettings> shared =
        DbSettings::fromUrl(o.value(to ? QStringLiteral("to") : QStringLiteral("from")));
    // fromUrl answers nullopt for anything it cannot read as a password-free PostgreSQL URL.
    if (!shared)
        throw UsageError{QStringLiteral("需要 postgresql://用户@主机:端口/数据库名（不含密码）")};
    // Whatever config.ini says, the station's own file is the other side.
    DbSettings::setOverride(DbSettings());
    if (to) {
        Startup::openDataStore(&args);
        const int rows = Migration::toShared(*shared);
        say(QStringLiteral("迁移完成：%1 行数据已复制到%2。").arg(rows).arg(shared->describe()));
    } else {
        // --from only resolves the data directory and opens no store, since the database there is
        // to be made from the shared one.
        AppPaths::resolve(&args);
        const int rows = Migration::fromShared(*shared);
        say(QStringLiteral("迁移完成：%1 行数据已从%2复制到 %3。")
                .arg(rows)
                .arg(shared->describe(), AppPaths::filePath(Database::DbFileName)));
    }
    return Done;
}

bool asksForHelp(const QStringList& args) {
    // Looked for anywhere in the arguments, so "corvane print --help" shows the usage instead of
    // printing.
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

} // namespace

// args[0] is the program name and the global options are already out. Order matters: help first,
// then a known command, then single-dash options left to Qt, so "-style fusion" starts the desktop
// while "--style" or "prnt" is Unknown.
Mode classify(const QStringList& args) {
    if (args.size() < 2)
        return Mode::Desktop;
    const QString& first = args[1];
    if (first == QLatin1String("help") || asksForHelp(args))
        return Mode::Help;
    if (find(first))
        return Mode::Command;
    // Qt's own options (-platform, -style, ...) still reach the desktop program.
    if (first.startsWith(QLatin1Char('-')) && !first.startsWith(QLatin1String("--")))
        return Mode::Desktop;
    return Mode::Unknown;
}

QString usage() {
    return QStringLiteral(
        "用法：\n"
        "corvane [--data-dir DIR] [--database URL]              启动桌面程序\n"
        "corvane [--data-dir DIR] [--database URL] COMMAND ...  不开窗口，执行命令：\n"
        "  print --template NAME [--receivers FILE | --records FILE [--map MAPFILE]]\n"
        "        [--sender-default | --sender NAME] [--set KEY=VALUE]...\n"
        "        (--pdf FILE [--as-printer NAME] | --printer NAME) [--copies N] [--as-printed] "
        "[--no-history] [--print-again]\n"
        "  reprint --bill NUMBER... (--printer NAME | --pdf FILE)   "
        "按历史中的内容重新打印（不取新单号，不记新历史）\n"
        "  calibrate --printer NAME --template NAME [--dx MM] [--dy MM] [--sx PCT] [--sy PCT]\n"
        "  import-contacts FILE --type S|R [--map MAPFILE]\n"
        "  import-codes FILE\n"
        "  export-template NAME FILE\n"
        "  import-template FILE [--rename NEWNAME]\n"
        "  backup [FILE]\n"
        "  restore FILE [--yes]                   --yes：备份之后打印的快递单的历史也一并丢弃，不再询问\n"
        "  migrate --to URL | --from URL          本机数据库迁移到一个空的 PostgreSQL 数据库，或从它迁移到\n"
        "                                         "
        "一个还没有数据库的数据目录（URL：postgresql://用户@主机:端口/库名）\n"
        "  serve [--port N]                       不开窗口运行本机打印服务（网页订单系统经 WebSocket "
        "打印），\n"
        "                                         默认端口 17521（config.ini [service] Port=）\n"
        "  parse-address [FILE]                   解析粘贴的收件人地址（默认读标准输入），输出 KEY=VALUE，\n"
        "                                         多个订单之间空一行\n"
        "--records：订单表格，每个订单一张快递单，映射到的字段都填入；MAPFILE 为 INI 文件，\n"
        "  [map] 节中每行“列标题=字段名”（如 宝贝标题=IT_Name），空字段名表示不导入。\n"
        "corvane --help                           显示本说明\n"
        "\n"
        "退出码：0 完成；1 出错，未做任何改动；2 命令或选项有误；\n"
        "        3 已完成但不完整（有快递单没有取得编码，或打印历史未保存）。\n");
}

int run(const QStringList& args) {
    QStringList rest = args;
    const CommandSyntax* syntax = nullptr;
    try {
        // A --data-dir or --database with nothing after it is a usage error; only the first
        // occurrence of each is checked.
        for (const QString& option : {QStringLiteral("--data-dir"), QStringLiteral("--database")})
            if (const qsizetype at = rest.indexOf(option); at >= 0 && at + 1 >= rest.size())
                throw UsageError{QStringLiteral("%1 需要一个值").arg(option)};
        // The --database URL is checked here, before any store is touched.
        if (const qsizetype at = rest.indexOf(QStringLiteral("--database"));
            at >= 0 && !DbSettings::fromUrl(rest.value(at + 1)))
            throw UsageError{QStringLiteral(
                "--database 需要 postgresql://用户@主机:端口/数据库名（不含密码；密码放在环境变量 "
                "CORVANE_DB_PASSWORD 或 ~/.pgpass 中）")};
        const QStringList withoutDataDir = Startup::withoutGlobalOptions(rest);
        // value(1) is empty when no command follows, and find rejects it.
        syntax = find(withoutDataDir.value(1));
        if (!syntax)
            throw UsageError{QStringLiteral("未知的命令：%1").arg(withoutDataDir.value(1))};
        // mid(2) drops the program name and the command.
        const Options options = parse(withoutDataDir.mid(2), *syntax);
        // parse-address works on text alone and never opens the store.
        if (syntax->name == QLatin1String("parse-address"))
            return parseAddress(options);
        if (syntax->name == QLatin1String("migrate")) {
            // migrate opens what it needs itself; the store is still closed after it.
            const int rc = migrate(options, rest);
            Startup::closeDataStore();
            return rc;
        }
        // rest, still holding --data-dir and --database, goes to openDataStore.
        Startup::openDataStore(&rest, syntax->readOnlyAllowed ? Startup::Access::ReadOnlyAllowed
                                                              : Startup::Access::ReadWrite);
        if (const QString notice = Startup::takeNotice(); !notice.isEmpty())
            say(notice);
        const int rc = dispatch(*syntax, options);
        Startup::closeDataStore();
        return rc;
    } catch (const UsageError& e) {
        say(QStringLiteral("错误：%1\n").arg(e.text) + usage());
        Startup::closeDataStore();
        return BadUsage;
    } catch (const AppError& e) {
        say(QStringLiteral("错误：%1").arg(e.text()));
        Startup::closeDataStore();
        return Failed;
    }
}

} // namespace CommandLine
