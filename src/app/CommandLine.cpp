/*
 * Runs the non-interactive subcommands. Run hands the argument list to Startup::OpenDataStore
 * first, then dispatches on the word at index 1 and closes the store both on return and on
 * AppError. Each command parses its remaining arguments into Options with its own list of
 * value-taking names. Print builds the waybill document, template and entry surface the desktop
 * uses, fills one record from --set and the sender, and can expand it with a receivers sheet. It
 * then renders to PDF or a printer, and either returns the drawn numbers or saves history.
 */
#include "CommandLine.h"

#include "AppError.h"
#include "BatchData.h"
#include "CodePool.h"
#include "ContactImport.h"
#include "DataMaintenance.h"
#include "EntrySurface.h"
#include "ReportRenderer.h"
#include "Seam.h"
#include "SheetPreview.h"
#include "SpreadsheetReader.h"
#include "Startup.h"
#include "SurfaceReport.h"
#include "TDM.h"
#include "TPFObj.h"
#include "WaybillDoc.h"
#include "ZemUnit.h"

#include <QDir>
#include <QPrinter>
#include <QWidget>
#include <cstdio>

namespace CommandLine {

namespace {

const QStringList Commands{"print", "import-contacts", "import-codes", "export-template", "import-template", "backup",
                           "restore"};

// Value gives one value of a repeated option; repeated ones such as --set are read through values.
struct Options {
    QStringList positional;
    QMultiHash<QString, QString> values; // --name value
    QSet<QString> flags;                  // --name

    QString Value(const QString& name) const { return values.value(name); }
    bool Has(const QString& name) const { return flags.contains(name) || values.contains(name); }
};

// An argument starting with -- whose name is in withValue takes the next argument; any other --
// name is a flag, and bare words are positional. With withValue {type}, "--type s a.xlsx" gives
// value type=s and positional a.xlsx; a trailing value-taking option throws.
Options Parse(const QStringList& args, const QStringList& withValue)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            o.positional << a;
        } else if (withValue.contains(a.mid(2))) {
            if (i + 1 >= args.size())
                throw AppError(QStringLiteral("%1 需要一个值").arg(a));
            o.values.insert(a.mid(2), args[++i]);
        } else {
            o.flags.insert(a.mid(2));
        }
    }
    return o;
}

void Progress(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

int TemplateId(const QString& name)
{
    // Ordering by ID picks the oldest template when names repeat; a null result means none exists.
    const QVariant id = DM->Scalar(QStringLiteral("select ID from Model where MDName=? order by ID"), {name});
    if (id.isNull())
        throw AppError(QStringLiteral("没有名为“%1”的模板").arg(name));
    return id.toInt();
}

// One waybill per receiver row (or one from the --set values), rendered by the one renderer.
int Print(const Options& o)
{
    const QString name = o.Value(QStringLiteral("template"));
    const QString pdf = o.Value(QStringLiteral("pdf"));
    const QString printer = o.Value(QStringLiteral("printer"));
    // Exactly one of --pdf and --printer is required: the test is true when both or neither are
    // given.
    if (name.isEmpty() || pdf.isEmpty() == printer.isEmpty())
        throw AppError(QStringLiteral("print 需要 --template 以及 --pdf 或 --printer 之一"));
    const int id = TemplateId(name);
    SheetData receivers;
    if (o.Has(QStringLiteral("receivers")))
        receivers = SpreadsheetReader::Read(o.Value(QStringLiteral("receivers")));

    WaybillDoc doc;
    doc.PrepareDataSet();
    doc.LoadOptions();
    TPFObj model(id, DM->ADOCon());
    model.DataSet = &doc.CDS;
    QWidget surface;
    EntrySurface::BuildEntrySurface(model, &surface, &surface, EntrySurface::Entry);
    doc.TemplateLoaded(&model, id, name);
    // The data set is emptied and given one record for --set and the sender to fill.
    doc.CDS.EmptyDataSet();
    doc.CDS.Append();
    for (const QString& set : o.values.values(QStringLiteral("set"))) {
        // "S_Man=寄" gives key S_Man and value 寄; no '=' (-1) or an empty key (0) throws.
        const qsizetype eq = set.indexOf(QLatin1Char('='));
        const QString key = set.left(eq);
        if (eq <= 0 || !doc.CDS.HasField(key))
            throw AppError(QStringLiteral("--set %1：没有这个字段").arg(set));
        doc.CDS.SetValue(key, set.mid(eq + 1));
    }
    if (o.Has(QStringLiteral("sender"))) {
        MemDataSet sender;
        // The first matching sender by ID is used.
        sender.LoadFromQuery(DM->ADOCon(), QStringLiteral("select * from Links where Type='S' and Man=? order by ID"),
                             {o.Value(QStringLiteral("sender"))});
        if (sender.RecordCount() == 0)
            throw AppError(QStringLiteral("没有名为“%1”的寄件人").arg(o.Value(QStringLiteral("sender"))));
        doc.FillContact(sender, QStringLiteral("S_"));
    } else if (o.Has(QStringLiteral("sender-default"))) {
        doc.FillDefaultSender();
    }
    // Posting first makes the filled record part of what records copies.
    doc.CDS.Post();

    MemDataSet records;
    records.Assign(doc.CDS);
    if (o.Has(QStringLiteral("receivers"))) {
        MemDataSet cdsS;
        MemDataSet cdsR;
        BatchData::PrepareBatch(records, cdsS, cdsR);
        BatchData::AppendWorkbook(receivers, cdsR);
        // A non-empty message from Confirm aborts before anything is rendered.
        if (const QString message = BatchData::Confirm(records, cdsS, cdsR); !message.isEmpty())
            throw AppError(message);
    }
    // Progress prints every 200 records and only for 200 or more; returning true always lets
    // filling continue.
    doc.FillBatch(records, [total = records.RecordCount()](int done) {
        if (total >= 200 && done % 200 == 0)
            Progress(QStringLiteral("准备 %1/%2").arg(done).arg(total));
        return true;
    });
    const ReportPage page = SurfaceReport::ComposeReport(model, &surface, &doc.CDS);
    auto progress = [](int done, int total) {
        if (total >= 200 && done % 200 == 0)
            Progress(QStringLiteral("输出 %1/%2").arg(done).arg(total));
        return true;
    };
    bool sentToPrinter = false;
    if (!pdf.isEmpty()) {
        if (!ReportRenderer::WritePdf(page, pdf, progress))
            throw AppError(QStringLiteral("无法写入文件 %1").arg(pdf));
        // A PDF counts as printed only with --as-printed, which keeps its numbers and saves
        // history.
        sentToPrinter = o.Has(QStringLiteral("as-printed"));
    } else {
        QPrinter device(QPrinter::HighResolution);
        device.setPrinterName(printer);
        if (!device.isValid())
            throw AppError(QStringLiteral("没有名为“%1”的打印机").arg(printer));
        device.setFullPage(true);
        // The page is sized to the report in millimetres with no margins.
        device.setPageLayout(QPageLayout(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF()));
        if (!ReportRenderer::PaintAll(device, page, true, progress))
            throw AppError(QStringLiteral("打印失败"));
        sentToPrinter = true;
    }
    if (!sentToPrinter) {
        // An export: the numbers drawn for the pages go back to the pool.
        doc.FDocMan.ReturnCodes();
        return 0;
    }
    // History saving is on unless --no-history is given or the config's SaveBill is not "Y"; a
    // missing key counts as "Y".
    const bool saveBill = !o.Has(QStringLiteral("no-history")) &&
                          ReadIniStr(QStringLiteral("config.ini"), QStringLiteral("option"), QStringLiteral("SaveBill"),
                                     QStringLiteral("Y")) == QLatin1String("Y");
    doc.SaveToHistory(saveBill);
    return 0;
}

int ImportSheet(const Options& o, bool codes)
{
    if (o.positional.size() != 1)
        throw AppError(codes ? QStringLiteral("用法：import-codes FILE") : QStringLiteral("用法：import-contacts FILE --type S|R"));
    // Upper-casing lets "s" and "r" be accepted.
    const QString type = o.Value(QStringLiteral("type")).toUpper();
    if (!codes && type != QLatin1String("S") && type != QLatin1String("R"))
        throw AppError(QStringLiteral("--type 必须是 S（寄件人）或 R（收件人）"));
    MemDataSet preview;
    SheetPreview::ToDataSet(SpreadsheetReader::Read(o.positional.first()), preview);
    int added = 0;
    if (codes) {
        added = CodePool::Import(preview);
    } else {
        ContactImport::DropBlankRows(preview);
        added = ContactImport::Import(preview, type);
    }
    Progress(QStringLiteral("导入成功，共%1条").arg(added));
    return 0;
}

int ImportTemplate(const Options& o)
{
    if (o.positional.size() != 1)
        throw AppError(QStringLiteral("用法：import-template FILE [--rename NEWNAME]"));
    QString rename = o.Value(QStringLiteral("rename"));
    QString clash;
    TPFObj any(0, DM->ADOCon());
    // On a name clash the callback records the name and renames once to --rename; without it, or
    // on a second clash, it refuses, and the import reports the recorded name.
    const bool added = any.ImportModel(o.positional.first(), [&rename, &clash](QString& name) {
        clash = name;
        if (rename.isEmpty())
            return false;
        name = rename;
        rename.clear(); // a second clash is an error too
        return true;
    });
    if (!added)
        throw AppError(QStringLiteral("模板名称“%1”已存在，请用 --rename 指定新名称").arg(clash));
    Progress(QStringLiteral("导入成功"));
    return 0;
}

int Dispatch(const QString& command, const QStringList& rest)
{
    if (command == QLatin1String("print"))
        return Print(Parse(rest, {"template", "receivers", "sender", "set", "pdf", "printer"}));
    if (command == QLatin1String("import-contacts"))
        return ImportSheet(Parse(rest, {"type"}), false);
    if (command == QLatin1String("import-codes"))
        return ImportSheet(Parse(rest, {}), true);
    if (command == QLatin1String("import-template"))
        return ImportTemplate(Parse(rest, {"rename"}));
    const Options o = Parse(rest, {});
    if (command == QLatin1String("export-template")) {
        if (o.positional.size() != 2)
            throw AppError(QStringLiteral("用法：export-template NAME FILE"));
        TPFObj(TemplateId(o.positional[0]), DM->ADOCon()).ExportModel(o.positional[1]);
        return 0;
    }
    if (command == QLatin1String("backup")) {
        // Without a file, the backup goes to the backup folder under a name proposed from today's
        // date.
        const QString file = o.positional.value(0, QDir(DataMaintenance::BackupFolder())
                                                         .filePath(DataMaintenance::ProposedBackupName(Seam::Current().Now().date())));
        DataMaintenance::Backup(file);
        Progress(QStringLiteral("备份成功：%1").arg(file));
        return 0;
    }
    // Of the names in Commands, only restore reaches this point.
    if (o.positional.size() != 1)
        throw AppError(QStringLiteral("用法：restore FILE"));
    DataMaintenance::Restore(o.positional.first());
    Progress(QStringLiteral("恢复成功"));
    return 0;
}

} // namespace

// Index 0 is the program, so the command word is the second argument.
bool IsCommand(const QStringList& args) { return args.size() > 1 && Commands.contains(args[1]); }

QString Usage()
{
    return QStringLiteral(
        "corvane [--data-dir DIR]                 启动桌面程序\n"
        "corvane print --template NAME [--receivers FILE] [--sender-default | --sender NAME] [--set KEY=VALUE]...\n"
        "              (--pdf FILE | --printer NAME) [--as-printed] [--no-history]\n"
        "corvane import-contacts FILE --type S|R\n"
        "corvane import-codes FILE\n"
        "corvane export-template NAME FILE\n"
        "corvane import-template FILE [--rename NEWNAME]\n"
        "corvane backup [FILE]\n"
        "corvane restore FILE\n");
}

int Run(const QStringList& args)
{
    try {
        QStringList rest = args;
        Startup::OpenDataStore(&rest);
        const QString command = rest.value(1);
        // Arguments after the command word go to the command.
        const int rc = Dispatch(command, rest.mid(2));
        Startup::CloseDataStore();
        return rc;
    } catch (const AppError& e) {
        std::fprintf(stderr, "错误：%s\n", e.what());
        Startup::CloseDataStore();
        return 1;
    }
}

} // namespace CommandLine
