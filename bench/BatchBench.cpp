#include "Bench.h"
#include "BenchStore.h"
#include "ChildProcess.h"
#include "ReportRenderer.h"
#include "SampleWaybill.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Fills a batch of `count` waybills of the sample template, composes and renders them into
// one PDF; seconds for the compose and render.
double batchPdf(int count) {
    BenchStore store;
    double seconds = 0;
    {
        SampleWaybill sample;
        Waybill& doc = sample.doc();
        const QStringList values{
            "S_Man", "张店主", "S_Tel", "0571-88886666", "S_A", "浙江省杭州市西湖区文三路100号", "IT_Name",
            "文件",  "IT_Num", "1",     "Amount",        "12"};
        for (int i = 0; i + 1 < values.size(); i += 2)
            doc.record().setValue(values[i], values[i + 1]);
        doc.record().post();
        // The receivers as the batch window holds them, then filled as a batch is.
        MemDataSet records;
        records.assign(doc.record());
        records.emptyDataSet();
        for (int i = 0; i < count; ++i) {
            records.append();
            for (int f = 0; f < doc.record().fieldCount(); ++f)
                if (!doc.record().fieldAt(f).readOnly)
                    records.setFieldValue(f, doc.record().valueAt(0, f));
            records.setValue("R_Man", QStringLiteral("收件人%1").arg(i));
            records.setValue(
                "R_A", QStringLiteral("北京市朝阳区建国路%1号\r\n某某大厦%2室").arg(i).arg(i % 900 + 100));
            records.setValue("R_Tel", QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
            records.setValue("BillNo", QStringLiteral("SF%1").arg(1000000000LL + i));
        }
        records.post();
        doc.fillBatch(records); // the receivers stay, as the batch window keeps them while printing
        const QString pdf = store.path("batch.pdf");
        seconds = Bench::timeMs([&] {
                      const ReportPage page = doc.compose();
                      ReportRenderer::writePdf(page, pdf);
                  }) /
                  1000.0;
    }
    return seconds;
}

double median3(int count) {
    std::vector<double> runs;
    for (int i = 0; i < (count >= 10000 ? 1 : 3); ++i)
        runs.push_back(batchPdf(count));
    return Bench::median(runs);
}

// Peak resident memory of a process doing only the 10,000-waybill PDF.
double peakRss() {
    return ChildProcess::measure(QCoreApplication::applicationFilePath(), {"--child-batch", "10000"}).peakMb;
}

const bool registered = Bench::add("batch_pdf_100", "s", [] { return median3(100); }) &&
                        Bench::add("batch_pdf_1000", "s", [] { return median3(1000); }) &&
                        Bench::add("batch_pdf_10000", "s", [] { return median3(10000); }) &&
                        Bench::add("batch_pdf_10000_peak_rss", "MB", peakRss);

} // namespace

namespace Bench {
int runChildBatch(int count) {
    batchPdf(count);
    return 0;
}
} // namespace Bench
