#include "Bench.h"
#include "BenchStore.h"
#include "ReportRenderer.h"
#include "SampleWaybill.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// Fills a batch of `count` waybills of the sample template, composes and renders them into
// one PDF; seconds for the compose and render.
double BatchPdf(int count) {
    BenchStore store;
    double seconds = 0;
    {
        SampleWaybill sample;
        Waybill& doc = sample.Doc();
        const QStringList values{
            "S_Man", "张店主", "S_Tel", "0571-88886666", "S_A", "浙江省杭州市西湖区文三路100号", "IT_Name",
            "文件",  "IT_Num", "1",     "Amount",        "12"};
        for (int i = 0; i + 1 < values.size(); i += 2)
            doc.record().SetValue(values[i], values[i + 1]);
        doc.record().Post();
        // The receivers as the batch window holds them, then filled as a batch is.
        MemDataSet records;
        records.Assign(doc.record());
        records.EmptyDataSet();
        for (int i = 0; i < count; ++i) {
            records.Append();
            for (int f = 0; f < doc.record().FieldCount(); ++f)
                if (!doc.record().FieldAt(f).readOnly)
                    records.SetFieldValue(f, doc.record().ValueAt(0, f));
            records.SetValue("R_Man", QStringLiteral("收件人%1").arg(i));
            records.SetValue(
                "R_A", QStringLiteral("北京市朝阳区建国路%1号\r\n某某大厦%2室").arg(i).arg(i % 900 + 100));
            records.SetValue("R_Tel", QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
            records.SetValue("BillNo", QStringLiteral("SF%1").arg(1000000000LL + i));
        }
        records.Post();
        doc.FillBatch(records); // the receivers stay, as the batch window keeps them while printing
        const QString pdf = store.Path("batch.pdf");
        seconds = Bench::TimeMs([&] {
                      const ReportPage page = doc.Compose();
                      ReportRenderer::WritePdf(page, pdf);
                  }) /
                  1000.0;
    }
    return seconds;
}

double Median3(int count) {
    std::vector<double> runs;
    for (int i = 0; i < (count >= 10000 ? 1 : 3); ++i)
        runs.push_back(BatchPdf(count));
    return Bench::Median(runs);
}

// Peak resident memory of a process doing only the 10,000-waybill PDF.
double PeakRss() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--child-batch", "10000"});
    child.waitForStarted();
    const pid_t pid = pid_t(child.processId());
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    child.waitForFinished(1000);
    return usage.ru_maxrss / 1024.0;
}

const bool registered = Bench::Register("batch_pdf_100", "s", [] { return Median3(100); }) &&
                        Bench::Register("batch_pdf_1000", "s", [] { return Median3(1000); }) &&
                        Bench::Register("batch_pdf_10000", "s", [] { return Median3(10000); }) &&
                        Bench::Register("batch_pdf_10000_peak_rss", "MB", PeakRss);

} // namespace

namespace Bench {
int RunChildBatch(int count) {
    BatchPdf(count);
    return 0;
}
} // namespace Bench
