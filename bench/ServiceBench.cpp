/*
 * Figures for the local print service: printing tasks to a PDF-keeping CUPS queue, the round-trip
 * time of one request, the worst notice delay while 31 other pages flood it, and ten pages
 * printing at once. Each figure calls queue() first, so CUPS_SERVER is set before any printing
 * starts. It then opens a BenchStore and fills it with the label template, a default sender and a
 * number pool. PrintService is started on a free local port with ServiceClient pages connected to
 * it. printTasks also checks that every printed notice carries its own number.
 */
#include "Bench.h"
#include "BenchStore.h"
#include "CupsQueue.h"
#include "Database.h"
#include "DbTransaction.h"
#include "PrintService.h"
#include "ServiceClient.h"

#include <QJsonArray>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <cstdio>

namespace {

// Port 0 lets the system pick a free port; the probe closes on return, leaving that number for the
// service to bind.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The service listening on a free port, and one page connected to it.
bool connectPage(PrintService& service, ServiceClient& page) {
    const quint16 port = freePort();
    return service.start(port).isEmpty() && page.open(port);
}

// A printer queue whose backend keeps each job as a PDF file, for the figures' lifetime.
CupsQueue& queue() {
    // Function-local statics create the queue once per process and keep it for every later figure.
    static CupsQueue queue(QStringLiteral("BenchWeb"));
    // This runs once; the environment points at the queue's server only when the queue reports no
    // failure.
    static const bool pointed = [] {
        if (queue.failure().isEmpty())
            qputenv("CUPS_SERVER", queue.server().toLocal8Bit());
        else
            std::fprintf(stderr, "no CUPS queue: %s\n", qPrintable(queue.failure()));
        return true;
    }();
    Q_UNUSED(pointed);
    return queue;
}

// A 12 x 8 cm label with its number as a barcode, the receiver and the address; numbers
// for every document the figure prints.
void fillStore(int codes) {
    // Template "网单" has three items: BillNo drawn as a CODE128 barcode, R_Man and R_A, the fields
    // task() fills.
    Database::instance()->exec(
        "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
        "('网单', 12, 8, 0, 0, 12, ?)",
        {"[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=20\r\nTop=20\r\nWidth=400\r\nHeight=120\r\n"
         "BarKind=CODE128\r\n[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\nTop=200\r\nWidth=300\r\nHeight="
         "30\r\n"
         "[S01_R_A]\r\nFieldName=R_A\r\nLeft=20\r\nTop=260\r\nWidth=500\r\nHeight=30\r\n"});
    Database::instance()->exec("insert into Links (Type, Man, Mobile, A, IsDefault) values ('S', ?, ?, ?, 1)",
                               {"网店", "13900001111", "上海市徐汇区漕溪北路1号"});
    DbTransaction tx(Database::instance()->connection());
    // Numbers run SF100000 upward, all inserted with FLAG 'N'; codes = 1000 ends at SF100999.
    for (int i = 0; i < codes; ++i)
        Database::instance()->exec("insert into CODES (CODE, FLAG, TP) values (?, 'N', 0)",
                                   {QStringLiteral("SF%1").arg(100000 + i)});
    tx.commit();
}

// Document IDs are "id-i"; the mobile pads i to four digits, so i = 7 gives 13800000007.
QJsonObject task(const QString& id, int documents) {
    QJsonArray docs;
    for (int i = 0; i < documents; ++i)
        docs.append(QJsonObject{
            {"documentID", QStringLiteral("%1-%2").arg(id).arg(i)},
            {"fields", QJsonObject{{"R_Man", QStringLiteral("收件人%1").arg(i)},
                                   {"R_Mobile", QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'))},
                                   {"R_A", QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i)}}}});
    // The template and printer names must match fillStore's template and the queue's name.
    return {
        {"cmd", "print"},
        {"task",
         QJsonObject{{"taskID", id}, {"template", "网单"}, {"printer", "BenchWeb"}, {"documents", docs}}}};
}

// Milliseconds from sending `clients` tasks of `documents` each at once to the last
// document's notice; -1 when a number was handed out twice or a document did not print.
double printTasks(int clients, int documents, const QString& run) {
    PrintService service;
    const quint16 port = freePort();
    if (!service.start(port).isEmpty())
        return -1;
    std::vector<std::unique_ptr<ServiceClient>> pages;
    for (int c = 0; c < clients; ++c) {
        pages.push_back(std::make_unique<ServiceClient>());
        if (!pages.back()->open(port))
            return -1;
    }
    // The clock covers sending every client's task and then waiting for each client's notices, up
    // to 600,000 ms per client.
    double ms = Bench::timeMs([&] {
        for (int c = 0; c < clients; ++c) {
            // Task IDs "run-c" keep each client's notices apart and differ between runs.
            QJsonObject request = task(QStringLiteral("%1-%2").arg(run).arg(c), documents);
            request.insert("requestID", c);
            pages[c]->send(request);
        }
        for (int c = 0; c < clients; ++c)
            pages[c]->waitNotices(QStringLiteral("%1-%2").arg(run).arg(c), documents, 600000);
    });
    // The set drops duplicates, so 10 clients of 100 documents need 1,000 distinct printed
    // numbers; any repeat or unprinted document gives -1.
    QSet<QString> numbers;
    for (int c = 0; c < clients; ++c)
        for (const QJsonObject& n : pages[c]->notices(QStringLiteral("%1-%2").arg(run).arg(c)))
            if (n.value("status").toString() == QLatin1String("printed"))
                numbers.insert(n.value("number").toString());
    if (numbers.size() != clients * documents) {
        std::fprintf(stderr, "%s: %lld distinct numbers printed of %d documents\n", qPrintable(run),
                     qlonglong(numbers.size()), clients * documents);
        return -1;
    }
    return ms;
}

// The longest wait, over five rounds, from one page sending a task of one document to its
// notice while 31 other pages each send a burst of 100 requests at the same moment.
double noticeDelay() {
    queue();
    BenchStore store;
    fillStore(10);
    PrintService service;
    ServiceClient page;
    if (!connectPage(service, page))
        return -1;
    std::vector<std::unique_ptr<ServiceClient>> others;
    for (int c = 0; c < 31; ++c) {
        others.push_back(std::make_unique<ServiceClient>());
        // Each other page must answer one getPrinters request before the rounds start.
        if (!others.back()->open(service.port()) || others.back()->ask({{"cmd", "getPrinters"}}).isEmpty())
            return -1;
    }
    double longest = 0;
    for (int round = 0; round < 5; ++round) {
        // The burst allowance fills again.
        QTest::qWait(2100);
        const QString id = QStringLiteral("D%1").arg(round);
        longest = std::max(longest, Bench::timeMs([&] {
                               for (auto& other : others)
                                   for (int i = 0; i < 99; ++i)
                                       other->send({{"cmd", "getPrinters"}, {"requestID", i}});
                               QJsonObject request = task(id, 1);
                               request.insert("requestID", round);
                               page.send(request);
                               page.waitNotices(id, 1, 600000);
                           }));
        // Exactly one notice must arrive for the round's task, or the figure is -1.
        if (page.notices(id).size() != 1)
            return -1;
    }
    return longest;
}

// Median time of 200 getPrinters requests on an otherwise idle service; no number pool is needed.
double roundtrip() {
    queue();
    BenchStore store;
    fillStore(0);
    PrintService service;
    ServiceClient page;
    if (!connectPage(service, page))
        return -1;
    std::vector<double> times;
    for (int i = 0; i < 200; ++i)
        times.push_back(Bench::timeMs([&] { page.ask({{"cmd", "getPrinters"}}); }));
    return Bench::median(times);
}

const bool registered =
    Bench::add("service_print_100_pdf", "ms",
               [] {
                   queue();
                   BenchStore store;
                   // 1,000 numbers cover the five runs of 100 documents.
                   fillStore(1000);
                   std::vector<double> times;
                   for (int run = 0; run < 5; ++run)
                       times.push_back(printTasks(1, 100, QStringLiteral("P%1").arg(run)));
                   return Bench::median(times);
               }) &&
    Bench::add("service_roundtrip", "ms", [] { return roundtrip(); }) &&
    Bench::add("service_notice_delay_31_clients", "ms", [] { return noticeDelay(); }) &&
    Bench::add("service_10_clients", "ms", [] {
        queue();
        BenchStore store;
        fillStore(1000);
        return printTasks(10, 100, QStringLiteral("C"));
    });

} // namespace
