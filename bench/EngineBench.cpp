/*
 * Figures for the print engine, the preview and template switching. A fixed 31-field layout and
 * valueOf feed two runs over the same texts. One is a whole-process print of 1,000 CSV records
 * through the command-line program; the other is a bare QPdfWriter loop. Their ratio is the
 * engine's cost over plain PDF output. preview builds 10,000 sample waybills and times opening and
 * flipping the preview. templateSwitch times loading a 100-item template through the main window's
 * chooser. Figures that come in pairs share one measurement through cached statics.
 */
#include "Bench.h"
#include "BenchStore.h"
#include "FontMap.h"
#include "MainWindow.h"
#include "PreviewDialog.h"
#include "ReportRenderer.h"
#include "SampleTemplate.h"
#include "SampleWaybill.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

namespace {

// A 230 x 127 mm waybill with 31 fields spread like a real one (38 surface pixels per cm).
struct Field {
    // A bill field key. It serves as the settings section suffix, the FieldName, the CSV column
    // title and valueOf's selector.
    const char* key;
    // Surface pixels. They go straight into the settings text and are scaled by 600/96 for the
    // bare writer.
    int left, top, width, height;
};
// Sender fields start at left 90 and receiver fields at 500. Goods and amounts run along top 240,
// and the number and date along top 360.
const Field Fields31[] = {
    {"S_Man", 90, 40, 240, 26},     {"S_Comp", 90, 70, 300, 26},      {"S_Mobile", 90, 100, 150, 26},
    {"S_Tel", 250, 100, 150, 26},   {"S_S", 90, 130, 90, 24},         {"S_X", 185, 130, 90, 24},
    {"S_Z", 280, 130, 110, 24},     {"S_A", 90, 158, 320, 52},        {"S_PostCode", 300, 40, 100, 26},
    {"R_Man", 500, 40, 240, 26},    {"R_Comp", 500, 70, 300, 26},     {"R_Mobile", 500, 100, 150, 26},
    {"R_Tel", 660, 100, 150, 26},   {"R_S", 500, 130, 90, 24},        {"R_X", 595, 130, 90, 24},
    {"R_Z", 690, 130, 110, 24},     {"R_A", 500, 158, 320, 52},       {"R_PostCode", 710, 40, 100, 26},
    {"IT_Name", 90, 240, 260, 26},  {"IT_Num", 360, 240, 60, 26},     {"IT_Weight", 430, 240, 80, 26},
    {"Amount", 520, 240, 100, 26},  {"BX_Amount", 630, 240, 100, 26}, {"PR_BZ", 740, 240, 80, 26},
    {"OT11", 90, 290, 420, 40},     {"OT12", 520, 290, 300, 40},      {"BillNo", 90, 360, 300, 30},
    {"T_Y", 500, 360, 60, 26},      {"T_M", 570, 360, 40, 26},        {"T_D", 620, 360, 40, 26},
    {"SendMan", 680, 360, 120, 26},
};

const QString TemplateName = QStringLiteral("三十一项");

// The value of each field on record i: Chinese texts, two addresses over two lines.
QString valueOf(const QString& key, int i) {
    // Addresses hold a newline so they wrap to a second line, and the numbers vary with i so each
    // page differs. With i = 607, street number 607 % 500 + 1 = 108 and room 607 % 30 + 1001 =
    // 1008.
    if (key == QLatin1String("R_A"))
        return QStringLiteral("文三路%1号华星时代广场A座%2室\n（请工作日送达）")
            .arg(i % 500 + 1)
            .arg(i % 30 + 1001);
    if (key == QLatin1String("S_A"))
        return QStringLiteral("古墩路%1号浙商财富中心\n3号楼12层").arg(i % 300 + 1);
    // The suffix tests run before the exact-key tests. SendMan also ends with Man and starts with
    // S, so it gets the same surname as S_Man.
    if (key.endsWith(QLatin1String("Mobile")))
        return QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    // Only the last four digits vary: i = 7 gives 0571-88880007, and i = 10007 gives the same.
    if (key.endsWith(QLatin1String("Tel")))
        return QStringLiteral("0571-8888%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
    if (key.endsWith(QLatin1String("Man")))
        return QStringLiteral("%1先生%2")
            .arg(key.startsWith(QLatin1Char('S')) ? QStringLiteral("张") : QStringLiteral("李"))
            .arg(i);
    if (key == QLatin1String("BillNo"))
        return QStringLiteral("SF%1").arg(1000000000LL + i);
    // T_Y gets one fixed value and T_M and T_D share another, so the date is the same on every
    // record.
    if (key.startsWith(QLatin1String("T_")))
        return key == QLatin1String("T_Y") ? QStringLiteral("2026") : QStringLiteral("12");
    if (key == QLatin1String("R_S") || key == QLatin1String("S_S"))
        return QStringLiteral("浙江省");
    if (key == QLatin1String("R_X") || key == QLatin1String("S_X"))
        return QStringLiteral("杭州市");
    if (key == QLatin1String("R_Z") || key == QLatin1String("S_Z"))
        return QStringLiteral("西湖区");
    // Any other key, such as OT11 with i = 200, gives the key, the fixed text and 200 % 97 = 6.
    return QStringLiteral("%1内容%2").arg(key).arg(i % 97);
}

// Writes one section per field, named S01_ plus its key, with the same font and size on every
// field.
QString settingsText() {
    QString text;
    for (const Field& f : Fields31)
        text += QStringLiteral("[S01_%1]\r\nFieldName=%1\r\nLeft=%2\r\nTop=%3\r\nWidth=%4\r\nHeight=%"
                               "5\r\nFont.Name=宋体\r\nFont.Size=10\r\n")
                    .arg(QLatin1String(f.key))
                    .arg(f.left)
                    .arg(f.top)
                    .arg(f.width)
                    .arg(f.height);
    return text;
}

// `corvane print` of 1,000 records (one row each in a .csv with every field's key as
// title) on the 31-field template, whole process; seconds.
double printProcess() {
    QTemporaryDir dir;
    const QString exe = QDir(QCoreApplication::applicationDirPath()).filePath("corvane");
    auto run = [&exe](const QStringList& args) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(exe, args);
        p.waitForFinished(-1);
    };
    // The first untimed run creates the database file that the template insert below writes into.
    run({"--data-dir", dir.path(), "backup", dir.filePath("first.db")}); // creates DB.db
    {
        QStringList args{"corvane-bench", "--data-dir", dir.path()};
        // Opened in this process only to add the template, then closed again before the program's
        // timed runs use the same directory.
        Startup::openDataStore(&args);
        Database::instance()->exec("insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, "
                                   "FontSize, MDSET) values (?, 23, 12.7, 0, 0, 10, ?)",
                                   {TemplateName, settingsText()});
        Startup::closeDataStore();
    }
    QFile csv(dir.filePath("records.csv"));
    csv.open(QIODevice::WriteOnly);
    QStringList keys;
    for (const Field& f : Fields31)
        keys << QLatin1String(f.key);
    // The header lists the keys in layout order. Every cell is double-quoted so the addresses can
    // hold their line breaks inside one CSV field.
    csv.write(keys.join(',').toUtf8() + '\n');
    for (int i = 0; i < 1000; ++i) {
        QStringList cells;
        for (const QString& k : keys)
            cells << QLatin1Char('"') + valueOf(k, i) + QLatin1Char('"');
        csv.write(cells.join(',').toUtf8() + '\n');
    }
    csv.close();
    const QStringList args{"--data-dir",
                           dir.path(),
                           "print",
                           "--template",
                           TemplateName,
                           "--records",
                           dir.filePath("records.csv"),
                           "--pdf",
                           dir.filePath("out.pdf")};
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(Bench::timeMs([&] { run(args); }) / 1000.0);
    return Bench::median(runs);
}

// The same texts at the same places drawn by a bare QPdfWriter loop; seconds.
double pdfFloor() {
    QTemporaryDir dir;
    std::vector<double> runs;
    // 600 / 96 = 6.25 dots per pixel, so a field at left 90 starts at 562.5 dots.
    const double scale = 600.0 / 96.0; // report pixels to the writer's dots
    QFont font = FontMap::font(QStringLiteral("宋体"));
    font.setPointSizeF(10);
    for (int r = 0; r < 3; ++r)
        runs.push_back(Bench::timeMs([&] {
                           // The writer and painter are built inside the timer. Creating the file
                           // and finishing it when they go out of scope both count.
                           QPdfWriter pdf(dir.filePath("floor.pdf"));
                           pdf.setResolution(600);
                           pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(230, 127), QPageSize::Millimeter),
                                                         QPageLayout::Portrait, QMarginsF()));
                           QPainter painter(&pdf);
                           painter.setFont(font);
                           for (int i = 0; i < 1000; ++i) {
                               // A new page before every record but the first gives 1,000 pages,
                               // one per record.
                               if (i > 0)
                                   pdf.newPage();
                               for (const Field& f : Fields31)
                                   painter.drawText(QRectF(f.left * scale, f.top * scale, f.width * scale,
                                                           f.height * scale),
                                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                    valueOf(QLatin1String(f.key), i));
                           }
                       }) /
                       1000.0);
    return Bench::median(runs);
}

// Runs the print and the floor once on first call and keeps the pair. The three figures that use
// it then share one measurement, and the ratio is print seconds over floor seconds.
std::optional<std::pair<double, double>>& printAndFloor() {
    static std::optional<std::pair<double, double>> figures;
    if (!figures)
        figures = std::make_pair(printProcess(), pdfFloor());
    return figures;
}

// A batch of `count` waybills of the sample template filled, composed and its preview
// shown on the first page; then page flips. Milliseconds.
struct PreviewFigures {
    double open = 0;
    double flip = 0;
};

// records takes the waybill's record structure through assign before sample.records runs. The
// callback looks up field indexes in records, so this order is required.
PreviewFigures preview(int count) {
    BenchStore store;
    PreviewFigures figures;
    SampleWaybill sample;
    Waybill& doc = sample.doc();
    doc.record().post();
    MemDataSet records;
    records.assign(doc.record());
    // The callback overwrites six fields of each generated row with valueOf. The remaining fields
    // are left as sample.records makes them.
    const QList<QList<QVariant>> rows = sample.records(count, [&records](QList<QVariant>& r, int i) {
        for (const char* key : {"R_Man", "R_A", "R_Mobile", "S_Man", "S_A", "IT_Name"})
            r[records.fieldIndex(QLatin1String(key))] = valueOf(QLatin1String(key), i);
    });
    // Emptied so that records holds only the generated rows when they are appended.
    records.emptyDataSet();
    records.appendRows(rows);
    std::unique_ptr<PreviewDialog> preview;
    // The open figure covers the batch fill, composing, building the dialog and showing it. The
    // dialog is kept past the timer for the flips.
    figures.open = Bench::timeMs([&] {
        doc.fillBatch(records);
        preview = std::make_unique<PreviewDialog>(doc.compose());
        preview->show();
    });
    std::vector<double> flips;
    // Times pages 1 through 20, one flip each. The median of these is the flip figure.
    for (int i = 1; i <= 20; ++i)
        flips.push_back(Bench::timeMs([&] { preview->showPage(i); }));
    figures.flip = Bench::median(flips);
    return figures;
}

// Cached like printAndFloor, so the open and flip figures come from one 10,000-waybill preview.
std::optional<PreviewFigures>& preview10000() {
    static std::optional<PreviewFigures> figures;
    if (!figures)
        figures = preview(10000);
    return figures;
}

// Choosing a template of 100 items in the main window's chooser until its surface is
// built and the waybill filled (the sample template and back, alternately); ms.
double templateSwitch() {
    BenchStore store;
    QString settings;
    // Items 0–19 are entry fields OT01–OT20. Items 20–39 are tick boxes CK01–CK20, 16 wide. Items
    // 40–99 are labels named L40–L99 with fixed text. Five items sit per row, 170 px apart, with
    // rows 22 px apart, so item 99 lands at 700, 438.
    for (int i = 0; i < 100; ++i) {
        const QString key = i < 20 ? QStringLiteral("OT%1").arg(i + 1, 2, 10, QLatin1Char('0'))
                                   : QStringLiteral("CK%1").arg(i % 20 + 1, 2, 10, QLatin1Char('0'));
        const bool tick = i >= 20 && i < 40;
        settings +=
            QStringLiteral(
                "[S%1_%2]\r\nFieldName=%2\r\nType=%3\r\nLeft=%4\r\nTop=%5\r\nWidth=%6\r\nHeight=24\r\n%7")
                .arg(i, 2, 10, QLatin1Char('0'))
                .arg(i < 40 ? key : QStringLiteral("L%1").arg(i))
                .arg(tick     ? QStringLiteral("C")
                     : i < 20 ? QStringLiteral("E")
                              : QStringLiteral("L"))
                .arg(20 + (i % 5) * 170)
                .arg(20 + (i / 5) * 22)
                .arg(tick ? 16 : 160)
                .arg(i >= 40 ? QStringLiteral("Text=固定文字%1\r\n").arg(i) : QString());
    }
    Database::instance()->exec("insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, "
                               "MDSET) values ('一百项', 23, 13, 0, 0, 10, ?)",
                               {settings});
    MainWindow w;
    w.loadTemplateList();
    std::vector<double> times;
    for (int i = 0; i < 10; ++i) {
        // Even runs switch to the 100-item template and odd runs switch back to the sample. Only
        // the even runs are kept, so each of the five samples is a real switch to the large one.
        const QString target = i % 2 == 0 ? QStringLiteral("一百项") : SampleTemplate::Name;
        const double ms = Bench::timeMs([&] {
            w.templateBox()->setCurrentText(target); // as a pick in the chooser does
            // Setting the chooser's text here is followed by an explicit load, so the timed work
            // does not depend on a signal firing.
            w.loadChosenTemplate();
        });
        if (i % 2 == 0)
            times.push_back(ms);
    }
    return Bench::median(times);
}

// The order of registration here is the order in which these figures print.
const bool registered = Bench::add("print_31_fields_1000", "s", [] { return printAndFloor()->first; }) &&
                        Bench::add("pdf_floor_31_fields_1000", "s", [] { return printAndFloor()->second; }) &&
                        Bench::add("print_31_fields_ratio", "x",
                                   [] { return printAndFloor()->first / printAndFloor()->second; }) &&
                        Bench::add("preview_open_10000", "ms", [] { return preview10000()->open; }) &&
                        Bench::add("preview_page_flip", "ms", [] { return preview10000()->flip; }) &&
                        Bench::add("template_switch_100_items", "ms", templateSwitch);

} // namespace
