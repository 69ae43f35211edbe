/*
 * Runs the print service end to end over loopback WebSockets. Each test builds fresh TestData,
 * starts a PrintService in this process (or the program's serve command as a child process), opens
 * ServiceClient connections on a port from freePort and sends JSON commands. It then checks three
 * things: the replies and per-document notices, the database through count(), and the pages that
 * reach the shared CUPS test queue. The queue is created once in initTestCase and kept in m_cups
 * for every test; tests that print call requireCups first. Print tests count only queue jobs added
 * after a job count taken at their start, so jobs from earlier tests do not disturb them.
 */
#include "CupsQueue.h"
#include "Database.h"
#include "HeadlessBrowser.h"
#include "Options.h"
#include "PdfProbe.h"
#include "PrintService.h"
#include "PrinterMemory.h"
#include "ScriptedSeam.h"
#include "ServiceClient.h"
#include "ServiceLimits.h"
#include "TemplateList.h"
#include "TestData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The print service as web pages use it: requests over a loopback WebSocket, prints
// recorded as a batch from the window is, hostile input answered and nothing changed.
namespace {

// Listening on port 0 lets the system pick an unused loopback port. The listener closes when probe
// goes out of scope at return, which leaves the number for the service to bind. A failed listen
// yields 0.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// `corvane serve` on that data and port, in a child process.
bool startServe(QProcess& p, const TestData& data, quint16 port) {
    // Only the child's standard output is forwarded to the test's output, so the service's log
    // lines show next to the test's; its error channel stays with QProcess.
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start(QStringLiteral(CORVANE_EXE),
            data.programArgs() + QStringList{"serve", "--port", QString::number(port)});
    // This only proves the process launched, not that it listens yet, so callers retry open()
    // inside qWaitFor until the port answers.
    return p.waitForStarted();
}

// A template whose BillNo is a number item drawn as a barcode, with the receiver's name
// and address; and that many numbers in the pool.
void numberedTemplate(int codes) {
    // The last two arguments are the page size that getTemplates reports in millimetres: 12 and 8
    // come back as widthMm 120 and heightMm 80 in previewAsPdf. DataType=2 on the BillNo section
    // is what makes the template take a number from the pool.
    TestData::addTemplate(
        "网单",
        "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=20\r\nTop=20\r\nWidth=400\r\n"
        "Height=120\r\nBarKind=CODE128\r\n"
        "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\nTop=200\r\nWidth=300\r\nHeight=30\r\n"
        "[S01_R_A]\r\nFieldName=R_A\r\nLeft=20\r\nTop=260\r\nWidth=500\r\nHeight=30\r\n",
        12, 8);
    // The pool numbers are SF100000 upward, one per code. For example, codes = 3 gives SF100000,
    // SF100001 and SF100002, and previewAsPdf expects its first document to draw SF100000.
    QStringList numbers;
    for (int i = 0; i < codes; ++i)
        numbers << QStringLiteral("SF%1").arg(100000 + i);
    TestData::addCodes(numbers);
}

// The id is embedded in the receiver address so every document's address differs. The receiver
// phone is sent as a JSON number rather than text, so the service must accept numeric field
// values. The hostile-request rows use one such document as their valid base, so it must pass
// validation on its own.
QJsonObject document(const QString& id, const QString& name) {
    return {{"documentID", id},
            {"sender",
             QJsonObject{{"姓名", "网店"}, {"Mobile", "13900001111"}, {"地址", "上海市徐汇区漕溪北路1号"}}},
            {"fields", QJsonObject{{"R_Man", name},
                                   {"手机", 13800000000LL},
                                   {"收货地址", "浙江省杭州市西湖区文三路" + id + "号"}}}};
}

// Document ids are "taskId-i" with receiver "收件i", e.g. "T1-3" and 收件3. An empty printer turns the
// task into a PDF preview instead of a print. No requestID is set here; tests that use send()
// rather than ask() insert one themselves.
QJsonObject printRequest(const QString& taskId, int documents, const QString& printer) {
    QJsonArray docs;
    for (int i = 0; i < documents; ++i)
        docs.append(document(QStringLiteral("%1-%2").arg(taskId).arg(i), QStringLiteral("收件%1").arg(i)));
    QJsonObject task{{"taskID", taskId}, {"template", "网单"}, {"documents", docs}};
    if (printer.isEmpty())
        task.insert("preview", "pdf");
    else
        task.insert("printer", printer);
    return {{"cmd", "print"}, {"task", task}};
}

// Returns the first column of the first row, or -1 when the query yields no row. A broken query
// therefore fails a QCOMPARE against 0 instead of passing it.
int count(const QString& sql) {
    QSqlQuery q = Database::instance()->query(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

// A message without a status field gives an empty string, which never equals "success", "failed"
// or "printed".
QString status(const QJsonObject& m) {
    return m.value("status").toString();
}

} // namespace

// QTest runs the private slots in declaration order between initTestCase and cleanupTestCase, and
// the CUPS queue in m_cups outlives every test. Each test makes its own TestData, so database and
// option state do not carry over from one test to the next.
class TestService : public QObject {
    Q_OBJECT

    std::unique_ptr<CupsQueue> m_cups;

    // Pages of the queue's jobs after the first `jobsBefore`.
    int pagesSince(int jobsBefore) const {
        // The result is the sum of PdfProbe page counts over job entries from index jobsBefore
        // onward. It relies on jobs() listing jobs in the order they reached the queue, so the
        // first jobsBefore entries are the ones that existed before the test.
        int pages = 0;
        const QStringList jobs = m_cups->jobs();
        for (qsizetype i = jobsBefore; i < jobs.size(); ++i)
            pages += PdfProbe::pageCount(jobs[i]);
        return pages;
    }
    void requireCups() {
        // A non-empty failure text means the queue could not be set up; the current test is then
        // reported as skipped with that text instead of failing.
        if (!m_cups->failure().isEmpty())
            QSKIP(qPrintable("no CUPS queue here: " + m_cups->failure()));
    }

private Q_SLOTS:
    void initTestCase() {
        // The queue is named WebTest, the printer name every print request here uses. CUPS_SERVER
        // is set only when the queue came up, so that the service in this process and serve
        // children started later (which inherit the environment) reach its server.
        m_cups = std::make_unique<CupsQueue>("WebTest");
        if (m_cups->failure().isEmpty())
            qputenv("CUPS_SERVER", m_cups->server().toLocal8Bit());
    }
    // The queue is torn down here, while the test application still exists, rather than at static
    // destruction.
    void cleanupTestCase() { m_cups.reset(); }

    // Every malformed or hostile request gets a failed reply naming the fault; the
    // connection stays usable and nothing in the store changes.
    void hostileRequestsAnswered_data() {
        // Each row gives the raw text frame to send and a fragment the failed reply's msg must
        // contain.
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("message");
        // Builds a PDF-preview print request with requestID "x". Keys in extra overwrite the
        // defaults because insert replaces an existing key: {"template", "没有"} swaps the template,
        // and the unknown-printer row sets preview to false and adds a printer.
        auto task = [](const QJsonObject& extra, const QJsonArray& docs) {
            QJsonObject t{{"taskID", "H1"}, {"template", "网单"}, {"preview", "pdf"}, {"documents", docs}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                t.insert(it.key(), it.value());
            return QString::fromUtf8(
                QJsonDocument(QJsonObject{{"cmd", "print"}, {"requestID", "x"}, {"task", t}}).toJson());
        };
        // One valid document, so each row that adds a fault fails for that fault alone.
        const QJsonArray one{document("d1", "甲")};
        QJsonArray many;
        // The loop runs from 0 through 10000 inclusive, giving 10001 documents: one past the 10000
        // named in the expected message.
        for (int i = 0; i <= 10000; ++i)
            many.append(QJsonObject{{"documentID", i}});
        QJsonObject wide;
        // Likewise 0 through 200 gives 201 fields, one past the limit of 200.
        for (int i = 0; i <= 200; ++i)
            wide.insert(QStringLiteral("R_Man%1").arg(i), "x");
        // The frame is cut off after the first member, so it is not parseable JSON.
        QTest::newRow("not json") << "{\"cmd\": \"getPrinters\", "
                                  << "不是有效的 JSON";
        QTest::newRow("array") << "[1, 2]"
                               << "JSON 对象";
        QTest::newRow("no requestID") << "{\"cmd\":\"getPrinters\"}"
                                      << "requestID";
        QTest::newRow("requestID object") << "{\"cmd\":\"getPrinters\",\"requestID\":{}}"
                                          << "requestID";
        QTest::newRow("unknown command") << "{\"cmd\":\"format\",\"requestID\":1}"
                                         << "未知的命令：format";
        QTest::newRow("no task") << "{\"cmd\":\"print\",\"requestID\":1}"
                                 << "task";
        QTest::newRow("unknown template") << task({{"template", "没有"}}, one) << "没有名为“没有”的模板";
        QTest::newRow("unknown printer")
            << task({{"preview", false}, {"printer", "无此打印机"}}, one) << "没有名为“无此打印机”的打印机";
        // A field name that reads like SQL must be refused as an unknown field, and the later
        // Bills count proves the table is untouched.
        QTest::newRow("unknown field")
            << task({},
                    {QJsonObject{{"documentID", "d"}, {"fields", QJsonObject{{"; drop table Bills", "1"}}}}})
            << "不是快递单上的字段";
        // PrintTime is a real Bills column (pageNumbersPrintOnce inserts it directly), yet a page
        // may not set it.
        QTest::newRow("system field")
            << task({}, {QJsonObject{{"documentID", "d"}, {"fields", QJsonObject{{"PrintTime", "1"}}}}})
            << "不是快递单上的字段";
        QTest::newRow("too many documents") << task({}, many) << "最多 10000 个文档";
        QTest::newRow("too many fields")
            << task({}, {QJsonObject{{"documentID", "d"}, {"fields", wide}}}) << "超过 200 个字段";
        // 4001 characters is one past the 4000-character limit in the expected message.
        QTest::newRow("value too long")
            << task({}, {QJsonObject{{"documentID", "d"},
                                     {"fields", QJsonObject{{"R_Man", QString(4001, 'x')}}}}})
            << "超过 4000 个字符";
        QTest::newRow("field as object")
            << task({}, {QJsonObject{{"documentID", "d"}, {"fields", QJsonObject{{"R_Man", QJsonObject{}}}}}})
            << "应是文字或数字";
        QTest::newRow("document twice")
            << task({}, {document("d", "甲"), document("d", "乙")}) << "出现了两次";
        QTest::newRow("no document id")
            << task({}, {QJsonObject{{"fields", QJsonObject{}}}}) << "缺少 documentID";
        QTest::newRow("no documents") << task({}, {}) << "至少一个文档";
        // Copies of zero and copies given as a string are both refused with a message naming
        // copies.
        QTest::newRow("copies zero") << task({{"copies", 0}}, one) << "copies";
        QTest::newRow("copies text") << task({{"copies", "2"}}, one) << "copies";
        QTest::newRow("preview png") << task({{"preview", "png"}}, one) << "preview";
        QTest::newRow("unknown sender") << task({}, {QJsonObject{{"documentID", "d"}, {"sender", "无名氏"}}})
                                        << "没有名为“无名氏”的寄件人";
        QTest::newRow("status of no task")
            << "{\"cmd\":\"getTaskStatus\",\"requestID\":1,\"taskID\":\"nope\"}"
            << "没有编号为“nope”的任务";
        QTest::newRow("cancel without id") << "{\"cmd\":\"cancelTask\",\"requestID\":1}"
                                           << "taskID";
    }
    void hostileRequestsAnswered() {
        QFETCH(QString, frame);
        QFETCH(QString, message);
        // Every row starts from a new database and a new service with three free numbers, so rows
        // cannot affect each other.
        TestData data;
        data.openDatabase();
        numberedTemplate(3);
        PrintService service;
        const quint16 port = freePort();
        QCOMPARE(service.start(port), QString());
        ServiceClient client;
        QVERIFY(client.open(port));
        client.sendText(frame);
        // waitFor returns the first received message matching the predicate; any message with a
        // status is the reply to the frame.
        const QJsonObject reply = client.waitFor([](const QJsonObject& m) { return m.contains("status"); });
        QCOMPARE(status(reply), QStringLiteral("failed"));
        QVERIFY2(reply.value("msg").toString().contains(message), qPrintable(reply.value("msg").toString()));
        // After the refusal the same connection must still be open and still answer a normal
        // command.
        QVERIFY(client.connected());
        QCOMPARE(status(client.ask({{"cmd", "getTemplates"}})), QStringLiteral("success"));
        // No bill was written, and all three numbers from numberedTemplate(3) are still flagged N
        // (free).
        QCOMPARE(count("select count(*) from Bills"), 0);
        QCOMPARE(count("select count(*) from CODES where FLAG='N'"), 3);
    }

    // A binary frame, a message above the size limit, a 33rd connection and a flood of
    // requests: each told, and the service goes on for everyone else.
    void limitsAnswered() {
        TestData data;
        data.openDatabase();
        PrintService service;
        const quint16 port = freePort();
        QCOMPARE(service.start(port), QString());
        ServiceClient client;
        QVERIFY(client.open(port));
        QCOMPARE(status(client.ask({{"cmd", "getPrinters"}})), QStringLiteral("success"));
        // A client that sends nothing valid holds no slot for long.
        ServiceClient idle;
        // This connection sends only invalid text and must be closed by the service within ten
        // seconds, its last message saying no valid request arrived.
        QVERIFY(idle.open(port));
        idle.sendText("not json");
        QVERIFY(idle.waitClosed(10000));
        QVERIFY(idle.received.last().value("msg").toString().contains("没有收到有效的请求"));
        // A binary frame is answered with a message asking for text messages; the connection
        // itself is reused below, so it must survive.
        client.sendBinary("\x01\x02");
        QVERIFY(
            client
                .waitFor([](const QJsonObject& m) { return m.value("msg").toString().contains("文字消息"); })
                .size() > 0);
        ServiceClient big;
        QVERIFY(big.open(port));
        // 17 MiB of text exceeds the message size limit; the service closes this connection within
        // twenty seconds.
        big.sendText(QString(17 * 1024 * 1024, 'a'));
        QVERIFY(big.waitClosed(20000));

        // Indices 1 through 31 give 31 more connections. Together with client that makes 32 open
        // ones; idle and big are already closed.
        std::vector<std::unique_ptr<ServiceClient>> crowd;
        for (int i = 1; i < 32; ++i) {
            crowd.push_back(std::make_unique<ServiceClient>());
            QVERIFY(crowd.back()->open(port));
        }
        // The short wait lets the service register the 32 connections before the 33rd arrives.
        QTest::qWait(100);
        ServiceClient extra;
        extra.open(port);
        QVERIFY(extra.waitClosed());
        // The refused connection's first message must name the full-connections reason.
        QVERIFY(extra.received.value(0).value("msg").toString().contains("连接已满"));
        // Dropping the crowd frees its slots for the rest of the test.
        crowd.clear();

        // A burst beyond the allowance: the surplus is refused, the connection stays.
        for (int i = 0; i < 150; ++i)
            client.send({{"cmd", "getTaskStatus"}, {"requestID", i}, {"taskID", "none"}});
        QVERIFY(client
                    .waitFor(
                        [](const QJsonObject& m) { return m.value("msg").toString().contains("请求太频繁"); })
                    .size() > 0);
        // After just over a second the allowance has recovered, and the same connection serves
        // requests again.
        QTest::qWait(1100);
        QVERIFY(client.connected());
        QCOMPARE(status(client.ask({{"cmd", "getPrinters"}})), QStringLiteral("success"));
    }

    // Pages of origins not allowed are refused (and in the desktop program asked about
    // once, 否 by default); a set token must come with the first message; it is kept hashed.
    void originsAndToken() {
        TestData data;
        data.openDatabase();
        // The allow list is written before the service is created; only this origin is listed at
        // first.
        ServiceOptions::AllowedOrigins.write("https://erp.example.com");
        PrintService service;
        QStringList log;
        // Log lines are collected so the test can check that a refused origin is logged.
        connect(&service, &PrintService::logged, this, [&log](const QString& line) { log << line; });
        const quint16 port = freePort();
        QCOMPARE(service.start(port), QString());
        ServiceClient allowed("https://erp.example.com");
        QVERIFY(allowed.open(port));
        QCOMPARE(status(allowed.ask({{"cmd", "getPrinters"}})), QStringLiteral("success"));
        ServiceClient stranger("https://evil.example.net");
        stranger.open(port);
        QVERIFY(stranger.waitClosed());
        QVERIFY(stranger.received.value(0).value("msg").toString().contains("不在本机打印服务的允许列表中"));
        QVERIFY(log.join('\n').contains("https://evil.example.net"));

        // The desktop program asks once; the answer is remembered.
        ScriptedSeam seam;
        // With asking on, an unlisted origin is put to the user instead of refused outright.
        service.setAskOrigins(true);
        seam.answers = {true};
        ServiceClient asked("http://shop.local:8080");
        QVERIFY(asked.open(port));
        asked.send({{"cmd", "getTemplates"}, {"requestID", 7}});
        QCOMPARE(status(asked.waitFor([](const QJsonObject& m) { return m.contains("status"); })),
                 QStringLiteral("success"));
        // Exactly one question was asked for the new origin, and No was its default.
        QCOMPARE(seam.questions, QStringList{"网页打印|允许 http://shop.local:8080 使用本机打印服务？"});
        QCOMPARE(seam.defaults, QList<Answer>{Answer::No});
        // A second connection from the same origin is accepted without another question, because
        // the Yes answer was remembered.
        ServiceClient again("http://shop.local:8080");
        QVERIFY(again.open(port));
        QCOMPARE(status(again.ask({{"cmd", "getPrinters"}})), QStringLiteral("success"));
        QCOMPARE(seam.questions.size(), 1);
        // The one scripted answer is used up, so this origin's question is refused. The question
        // count goes to two, and the origin is stored in RefusedOrigins.
        ServiceClient refused("http://other.local");
        refused.open(port);
        QVERIFY(refused.waitClosed());
        QCOMPARE(seam.questions.size(), 2);
        QVERIFY(ServiceOptions::RefusedOrigins.read().contains("http://other.local"));

        // A token written by hand is replaced by its hashed form when the service starts.
        ServiceOptions::Token.write("s3cret-Token");
        QCOMPARE(service.start(port), QString());
        QVERIFY(!data.readFile("config.ini").contains("s3cret-Token"));
        ServiceClient wrong("https://erp.example.com");
        QVERIFY(wrong.open(port));
        // A wrong token in the first message closes the connection with a message about the access
        // password.
        wrong.send({{"cmd", "getPrinters"}, {"requestID", 1}, {"token", "guess"}});
        QVERIFY(wrong.waitClosed());
        QVERIFY(wrong.received.value(0).value("msg").toString().contains("访问口令"));
        // Right at once after a wrong one: not even checked; guessing costs time.
        ServiceClient soon("https://erp.example.com");
        QVERIFY(soon.open(port));
        // The right token sent at once after a wrong one is still refused with the too-many-errors
        // message; only after the pause below is it accepted.
        soon.send({{"cmd", "getPrinters"}, {"requestID", 1}, {"token", "s3cret-Token"}});
        QVERIFY(soon.waitClosed());
        QVERIFY(soon.received.value(0).value("msg").toString().contains("错误次数过多"));
        QTest::qWait(600);
        ServiceClient right("https://erp.example.com");
        QVERIFY(right.open(port));
        QCOMPARE(status(right.ask({{"cmd", "getPrinters"}, {"token", "s3cret-Token"}})),
                 QStringLiteral("success"));
        // A later request on the same connection carries no token and still succeeds: the token is
        // needed only with the first message.
        QCOMPARE(status(right.ask({{"cmd", "getPrinters"}})), QStringLiteral("success"));
    }

    // While the user is asked about a page's origin, such pages hold no slot: the allowed
    // pages still get all 32; only a few connections of a few origins may wait, and what
    // they send meanwhile is small.
    void pagesAskedAboutHoldNoSlot() {
        TestData data;
        data.openDatabase();
        // The seam's whileAsking callback runs while the question about a.example is pending, so
        // everything in it happens with that page unanswered.
        ScriptedSeam seam;
        PrintService service;
        service.setAskOrigins(true);
        const quint16 port = freePort();
        QCOMPARE(service.start(port), QString());
        std::vector<std::unique_ptr<ServiceClient>> clients;
        auto connectAs = [&](const QString& origin) {
            clients.push_back(std::make_unique<ServiceClient>(origin));
            clients.back()->open(port);
            return clients.back().get();
        };
        bool checked = false;
        seam.whileAsking = [&] {
            // 32 connections with an empty origin all succeed while a page waits for an answer, so
            // the waiting page holds none of the 32 slots.
            for (int i = 0; i < 32; ++i)
                QCOMPARE(status(connectAs({})->ask({{"cmd", "getPrinters"}})), QStringLiteral("success"));
            // The loop starts at 1 because asked is already one waiting a.example connection,
            // which brings the waiting ones up to ServiceLimits::Unadmitted.
            for (int i = 1; i < ServiceLimits::Unadmitted; ++i)
                connectAs("http://a.example");
            // One more waiting connection, from a new origin, goes past that allowance and is
            // refused with the too-many-waiting-pages message.
            ServiceClient* flood = connectAs("http://b.example");
            QVERIFY(flood->waitClosed());
            QVERIFY(flood->received.value(0).value("msg").toString().contains("等待本机用户确认的网页太多"));
            // A big message from a page not yet allowed closes it.
            ServiceClient* waiting = clients[32].get();
            waiting->sendText(QString(8000, 'x'));
            QVERIFY(waiting->waitClosed());
            checked = true;
        };
        ServiceClient asked("http://a.example");
        QVERIFY(asked.open(port));
        // The callback must finish within thirty seconds. With no scripted answer the question is
        // then refused, and asked is closed with a not-allowed message.
        QVERIFY(QTest::qWaitFor([&] { return checked; }, 30000));
        QVERIFY(asked.waitClosed());
        QVERIFY(asked.received.value(0).value("msg").toString().contains("没有允许"));
        // The first admitted connection is unaffected by all of this.
        QCOMPARE(status(clients.front()->ask({{"cmd", "getPrinters"}})), QStringLiteral("success"));
    }

    // A preview comes back as a PDF whose pages show each document; its numbers go back
    // to the pool and nothing is recorded.
    void previewAsPdf() {
        TestData data;
        data.openDatabase();
        numberedTemplate(5);
        PrintService service;
        const quint16 port = freePort();
        QCOMPARE(service.start(port), QString());
        // Remembering WebTest for this template makes getTemplates report it as the template's
        // printer.
        PrinterMemory::remember(TemplateList::idOf("网单"), "WebTest");
        ServiceClient client;
        QVERIFY(client.open(port));
        const QJsonObject templates = client.ask({{"cmd", "getTemplates"}});
        QJsonObject mine;
        for (const QJsonValue& t : templates.value("templates").toArray())
            if (t.toObject().value("name") == "网单")
                mine = t.toObject();
        QCOMPARE(mine.value("widthMm").toDouble(), 120.0);
        QCOMPARE(mine.value("heightMm").toDouble(), 80.0);
        QVERIFY(mine.value("takesNumber").toBool());
        QCOMPARE(mine.value("printer").toString(), QStringLiteral("WebTest"));
        // Only two fields are listed although the template has three sections; the BillNo number
        // item shows up as takesNumber instead.
        QCOMPARE(mine.value("fields").toArray().size(), 2);

        // An empty printer argument makes this a PDF preview.
        QJsonObject request = printRequest("P1", 3, {});
        const QJsonObject reply = client.ask(request);
        QCOMPARE(status(reply), QStringLiteral("success"));
        const QString pdf = data.path("preview.pdf");
        // The reply carries the PDF as base64; it is decoded into a file for PdfProbe.
        data.writeFile("preview.pdf", QByteArray::fromBase64(reply.value("pdf").toString().toLatin1()));
        QCOMPARE(PdfProbe::pageCount(pdf), 3);
        const QList<PdfWord> words = PdfProbe::words(pdf);
        // Receiver 收件i must appear on page i, for each of the three pages.
        for (int page = 0; page < 3; ++page)
            QCOMPARE(PdfProbe::find(words, QStringLiteral("收件%1").arg(page), page).page, page);
        // The preview reports SF100000 for the first document, yet all five numbers are still
        // free: numbers drawn for a preview go back to the pool.
        QCOMPARE(reply.value("documents").toArray().at(0).toObject().value("number").toString(), "SF100000");
        QCOMPARE(count("select count(*) from CODES where FLAG='N'"), 5);
        QCOMPARE(count("select count(*) from Bills"), 0);
    }

    // A task on a real printer queue: one notice per document with its own number, the
    // history and used numbers as a batch records them, marked as printed for the page;
    // the same task sent again (after a restart) prints nothing twice.
    void printTaskRecordsEachDocument() {
        requireCups();
        TestData data;
        data.openDatabase();
        numberedTemplate(30);
        // Only jobs added after this count belong to this test.
        const int jobsBefore = int(m_cups->jobs().size());
        QJsonObject request = printRequest("T1", 20, "WebTest");
        QJsonObject task = request.value("task").toObject();
        QJsonArray docs = task.value("documents").toArray();
        // Document 3 brings its own number, OWN-777, and an order number field. The checks below
        // expect it to use no pool number and to have its order linked to its bill.
        QJsonObject own = docs[3].toObject();
        own.insert("number", "OWN-777");
        QJsonObject fields = own.value("fields").toObject();
        fields.insert("订单编号", "TB-5003");
        own.insert("fields", fields);
        docs[3] = own;
        // Phones as pages send them: stored as the imports and the window store them.
        for (const auto& [at, phone] : {std::pair{5, "+86 139 0000 1111"}, std::pair{6, "138-0000-0004"}}) {
            QJsonObject doc = docs[at].toObject();
            QJsonObject f = doc.value("fields").toObject();
            f.insert("手机", phone);
            doc.insert("fields", f);
            docs[at] = doc;
        }
        task.insert("documents", docs);
        request.insert("task", task);
        {
            PrintService service;
            const quint16 port = freePort();
            QCOMPARE(service.start(port), QString());
            ServiceClient client("https://erp.example.com");
            // The option is written after the service started but before the client connects, and
            // the connection is accepted.
            ServiceOptions::AllowedOrigins.write("https://erp.example.com");
            QVERIFY(client.open(port));
            QCOMPARE(status(client.ask(request)), QStringLiteral("success"));
            QVERIFY(client.waitNotices("T1", 20));
            QSet<QString> numbers;
            for (const QJsonObject& n : client.notices("T1")) {
                // Every one of the 20 notices must say printed; the msg is shown when one does
                // not.
                QVERIFY2(status(n) == "printed", qPrintable(n.value("msg").toString()));
                numbers.insert(n.value("number").toString());
            }
            QCOMPARE(numbers.size(), 20);
            QVERIFY(numbers.contains("OWN-777"));
            // Sending the same task ID again to the same running service fails.
            QCOMPARE(status(client.ask(request)), QStringLiteral("failed")); // a task ID is used once
            // This local named status hides the status() helper for the rest of the block, so
            // status(...) cannot be called after this line inside these braces.
            const QJsonObject status = client.ask({{"cmd", "getTaskStatus"}, {"taskID", "T1"}});
            QCOMPARE(status.value("taskStatus").toString(), "done");
            QCOMPARE(status.value("documents").toArray().at(3).toObject().value("number").toString(),
                     "OWN-777");
        }
        // These checks run after the service is destroyed at the closing brace. There are 20
        // bills, and each has a WebPrints row with the task, the origin and the same number as the
        // bill.
        QCOMPARE(count("select count(*) from Bills"), 20);
        QCOMPARE(
            count("select count(*) from WebPrints w join Bills b on b.ID=w.BillID where w.TaskID='T1' and "
                  "w.Origin='https://erp.example.com' and w.Number=b.BillNo"),
            20);
        // 20 documents minus the one with its own number leaves 19 pool numbers used (Y), and 30 −
        // 19 = 11 still free (N).
        QCOMPARE(count("select count(*) from CODES where FLAG='Y'"), 19);
        QCOMPARE(
            count("select count(*) from BillOrders o join Bills b on b.ID=o.BillID where o.OrderNo='TB-5003' "
                  "and b.BillNo='OWN-777'"),
            1);
        QCOMPARE(count("select count(*) from CODES where FLAG='N'"), 11);
        QCOMPARE(count("select count(*) from Bills where R_Mobile in ('13900001111', '13800000004')"), 2);
        // A whole address gives the history its province, city and district.
        QCOMPARE(count("select count(*) from Bills where R_S='浙江省' and R_X='杭州市' and R_Z='西湖区' and "
                       "R_A like '浙江省杭州市西湖区文三路%' and S_X='上海市' and S_Z='徐汇区'"),
                 20);
        // The whole task goes to the queue as one job of 20 pages, with receiver 收件7 on page 7.
        QVERIFY(m_cups->waitForJobs(jobsBefore + 1));
        const QString job = m_cups->jobs().constLast();
        QCOMPARE(PdfProbe::pageCount(job), 20);
        const QList<PdfWord> words = PdfProbe::words(job);
        QCOMPARE(PdfProbe::find(words, "收件7", 7).page, 7);

        // The service again (as after a restart), the same task: told printed, not printed.
        PrintService restarted;
        QStringList log;
        connect(&restarted, &PrintService::logged, &restarted, [&log](const QString& line) { log << line; });
        const quint16 port = freePort();
        QCOMPARE(restarted.start(port), QString());
        ServiceClient client("https://erp.example.com");
        QVERIFY(client.open(port));
        QCOMPARE(status(client.ask(request)), QStringLiteral("success"));
        QVERIFY(client.waitNotices("T1", 20));
        // Each resent document is reported as printed before, with the number it was printed with,
        // e.g. OWN-777 for document 3.
        QVERIFY(client.notices("T1").at(5).value("msg").toString().contains("此前已打印"));
        QCOMPARE(client.notices("T1").at(3).value("number").toString(), "OWN-777");
        QCOMPARE(count("select count(*) from Bills"), 20);
        // The log tells what this run printed, not what an earlier one did.
        QVERIFY2(!log.isEmpty() && log.last().contains("本次打印 0/20 张") &&
                     log.last().contains("20 张此前已打印") && log.last().contains("服务启动以来共打印 0 张"),
                 qPrintable(log.join('\n')));
        // After a pause the queue still has only the one job from the first run.
        QTest::qWait(500);
        QCOMPARE(int(m_cups->jobs().size()), jobsBefore + 1);
    }

    // A pool too small for the task: nothing printed, every document told why, the
    // numbers still free.
    void poolTooSmallPrintsNothing() {
        requireCups();
        TestData data;
        data.openDatabase();
        numberedTemplate(3);
        const int jobsBefore = int(m_cups->jobs().size());
        PrintService service;
        const quint16 port = freePort();
        QCOMPARE(service.start(port), QString());
        ServiceClient client;
        QVERIFY(client.open(port));
        // Five documents against three free numbers: the reply succeeds, but every notice fails,
        // saying two numbers are missing (5 − 3 = 2).
        QCOMPARE(status(client.ask(printRequest("S1", 5, "WebTest"))), QStringLiteral("success"));
        QVERIFY(client.waitNotices("S1", 5));
        for (const QJsonObject& n : client.notices("S1")) {
            QCOMPARE(status(n), QStringLiteral("failed"));
            QVERIFY(n.value("msg").toString().contains("还差 2 个"));
        }
        // The pool and the history are unchanged, and after a pause no job reached the queue.
        QCOMPARE(count("select count(*) from CODES where FLAG='N'"), 3);
        QCOMPARE(count("select count(*) from Bills"), 0);
        QTest::qWait(300);
        QCOMPARE(int(m_cups->jobs().size()), jobsBefore);
    }

    // A number the page gives that a parcel carries already (used in the pool, in the
    // history, taken by an earlier document of the task, or by an earlier task) is not
    // printed again: that document fails and says so, the others print.
    void pageNumbersPrintOnce() {
        requireCups();
        TestData data;
        data.openDatabase();
        numberedTemplate(10);
        // USED-1 is added to the pool and marked used (Y).
        TestData::addCodes({"USED-1"});
        Database::instance()->exec("update CODES set FLAG='Y' where CODE='USED-1'");
        // HIST-1 exists only as a bill barcode in the history, with no pool entry.
        Database::instance()->exec("insert into Bills (PrintTime, R_Man, BillBarCode) values ('2026-12-01 "
                                   "09:00:00', '旧', 'HIST-1')");
        PrintService service;
        const quint16 port = freePort();
        QCOMPARE(service.start(port), QString());
        ServiceClient client;
        QVERIFY(client.open(port));
        // Builds a printer task with one document per number, each document given its number as
        // is. A JSON number such as 5 stays a number in the request.
        auto task = [](const QString& id, const QList<QJsonValue>& numbers) {
            QJsonObject request = printRequest(id, int(numbers.size()), "WebTest");
            QJsonObject t = request.value("task").toObject();
            QJsonArray docs = t.value("documents").toArray();
            for (int i = 0; i < docs.size(); ++i) {
                QJsonObject d = docs[i].toObject();
                d.insert("number", numbers[i]);
                docs[i] = d;
            }
            t.insert("documents", docs);
            request.insert("task", t);
            return request;
        };
        QCOMPARE(status(client.ask(task("N1", {"USED-1", "HIST-1", "DUP-1", "DUP-1", 5}))),
                 QStringLiteral("success"));
        QVERIFY(client.waitNotices("N1", 5));
        // Refusals are told before the printed documents; each notice names its document.
        QMap<QString, QJsonObject> byDocument;
        for (const QJsonObject& n : client.notices("N1"))
            byDocument.insert(n.value("documentID").toString(), n);
        QStringList told;
        for (const QJsonObject& n : byDocument)
            told << status(n) + ":" + n.value("number").toString();
        // In document order: USED-1 is used in the pool and HIST-1 is in the history, so both
        // fail. The first DUP-1 prints and the second fails. The number sent as JSON 5 prints and
        // is reported as the text "5".
        QCOMPARE(told, QStringList(
                           {"failed:USED-1", "failed:HIST-1", "printed:DUP-1", "failed:DUP-1", "printed:5"}));
        QVERIFY(byDocument.first().value("msg").toString().contains("单号 USED-1 已打印过"));
        // keys().at(3) is "N1-3", the second DUP-1 document.
        QVERIFY(byDocument.value(byDocument.keys().at(3))
                    .value("msg")
                    .toString()
                    .contains("单号 DUP-1 已打印过"));
        // The same number in another task, given as text this time.
        QCOMPARE(status(client.ask(task("N2", {"5", "NEW-9"}))), QStringLiteral("success"));
        QVERIFY(client.waitNotices("N2", 2));
        QCOMPARE(status(client.notices("N2").at(0)), QStringLiteral("failed"));
        QCOMPARE(status(client.notices("N2").at(1)), QStringLiteral("printed"));
        // DUP-1, 5 and NEW-9 make three new bills; together with the HIST-1 row that gives four in
        // total.
        QCOMPARE(count("select count(*) from Bills where BillNo in ('DUP-1', '5', 'NEW-9')"), 3);
        QCOMPARE(count("select count(*) from Bills"), 4);
        // Another page neither sees nor cancels the task.
        ServiceOptions::AllowedOrigins.write("https://erp.example.com");
        // A different connection, even from an allowed origin, is told there is no task N1 for
        // both status and cancel. The owning connection can still query it.
        ServiceClient other("https://erp.example.com");
        QVERIFY(other.open(port));
        for (const char* cmd : {"getTaskStatus", "cancelTask"}) {
            const QJsonObject reply = other.ask({{"cmd", cmd}, {"taskID", "N1"}});
            QCOMPARE(status(reply), QStringLiteral("failed"));
            QVERIFY2(reply.value("msg").toString().contains("没有编号为"),
                     qPrintable(reply.value("msg").toString()));
        }
        QCOMPARE(status(client.ask({{"cmd", "getTaskStatus"}, {"taskID", "N1"}})), QStringLiteral("success"));
    }

    // Cancelled half-way: documents printed before the cancel are recorded, the rest are
    // told cancelled and their numbers go back. Two clients at once never share a number.
    void cancelAndTwoClients() {
        requireCups();
        TestData data;
        data.openDatabase();
        // 400 numbers cover both tasks together (250 + 30), so only the cancel can stop a
        // document.
        numberedTemplate(400);
        PrintService service;
        const quint16 port = freePort();
        QCOMPARE(service.start(port), QString());
        ServiceClient a;
        ServiceClient b;
        QVERIFY(a.open(port) && b.open(port));
        // The page cancels as soon as its first document is printed.
        a.onMessage = [&a](const QJsonObject& m) {
            if (m.value("cmd") == "notifyPrintResult" && m.value("taskID") == "C1" &&
                status(m) == "printed" && a.notices("C1").size() == 1)
                a.send({{"cmd", "cancelTask"}, {"requestID", "cancel"}, {"taskID", "C1"}});
        };
        QJsonObject first = printRequest("C1", 250, "WebTest");
        first.insert("requestID", "c1");
        a.send(first);
        QJsonObject second = printRequest("B1", 30, "WebTest");
        second.insert("requestID", "b1");
        b.send(second);
        // Both clients must receive a notice for every document, printed or cancelled, within two
        // minutes.
        QVERIFY(a.waitNotices("C1", 250, 120000));
        QVERIFY(b.waitNotices("B1", 30, 120000));
        int printed = 0;
        int cancelled = 0;
        QSet<QString> numbers;
        for (const QJsonObject& n : a.notices("C1") + b.notices("B1")) {
            if (status(n) == "printed") {
                ++printed;
                numbers.insert(n.value("number").toString());
            } else {
                QVERIFY2(status(n) == "cancelled", qPrintable(n.value("msg").toString()));
                ++cancelled;
            }
        }
        // All 30 of B1 plus at least one of C1 printed, so at least 31. Some C1 documents must be
        // cancelled.
        QVERIFY2(cancelled > 0 && printed >= 31,
                 qPrintable(QStringLiteral("%1 %2").arg(printed).arg(cancelled)));
        // Every printed document has its own number, and the bills and used numbers match the
        // printed count. All other numbers are free again (400 − printed).
        QCOMPARE(numbers.size(), printed);
        QCOMPARE(count("select count(*) from Bills"), printed);
        QCOMPARE(count("select count(*) from CODES where FLAG='Y'"), printed);
        QCOMPARE(count("select count(*) from CODES where FLAG='N'"), 400 - printed);
    }

    // `corvane serve` killed while a task prints: the next start gives back the numbers it
    // held, and the task sent again prints only what is not on paper yet.
    void killedDuringTask() {
        requireCups();
        TestData data;
        data.openDatabase();
        numberedTemplate(500);
        const quint16 port = freePort();
        // Both runs serve the same data on the same port.
        auto serve = [&data, port](QProcess& p) { return startServe(p, data, port); };
        QJsonObject request = printRequest("K1", 400, "WebTest");
        request.insert("requestID", "k1");
        const int jobsBefore = int(m_cups->jobs().size());
        {
            QProcess first;
            QVERIFY(serve(first));
            ServiceClient client;
            // The child may not listen yet, so opening is retried with a 200 ms timeout for up to
            // twenty seconds.
            QVERIFY(QTest::qWaitFor([&] { return client.open(port, "127.0.0.1", 200); }, 20000));
            client.send(request);
            // The kill comes right after the first printed notice, so the task is part done.
            QVERIFY(
                client.waitFor([](const QJsonObject& m) { return status(m) == "printed"; }, 120000).size());
            first.kill();
            first.waitForFinished();
        }
        // The killed run recorded some of the 400 documents but not all of them.
        const int printedBefore = count("select count(*) from Bills");
        QVERIFY2(printedBefore > 0 && printedBefore < 400, qPrintable(QString::number(printedBefore)));

        QProcess second;
        QVERIFY(serve(second));
        ServiceClient client;
        // The second run is reached on the IPv6 loopback address.
        QVERIFY(QTest::qWaitFor([&] { return client.open(port, "::1", 200); }, 20000));
        // No number is left flagged A after the restart, so numbers the killed run held are
        // released on start.
        QCOMPARE(count("select count(*) from CODES where FLAG='A'"), 0);
        client.send(request);
        QVERIFY(client.waitNotices("K1", 400, 180000));
        int before = 0;
        for (const QJsonObject& n : client.notices("K1")) {
            QVERIFY2(status(n) == "printed", qPrintable(n.value("msg").toString()));
            // The bool from contains() adds 1 for each document reported as printed before; the
            // total must equal what the killed run recorded.
            before += n.value("msg").toString().contains("此前已打印");
        }
        QCOMPARE(before, printedBefore);
        // terminate() sends a termination signal, and the child must exit with code 0.
        second.terminate();
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(count("select count(*) from Bills"), 400);
        QCOMPARE(count("select count(distinct BillNo) from Bills"), 400);
        QCOMPARE(count("select count(distinct DocumentID) from WebPrints where TaskID='K1'"), 400);
        QCOMPARE(count("select count(*) from CODES where FLAG='Y'"), 400);
        // 400 distinct numbers, 400 distinct documents and 400 pages across all jobs since the
        // start: nothing went to paper twice.
        QCOMPARE(pagesSince(jobsBefore), 400);
    }

    // `corvane serve` killed after its first job reached the queue and before the job was
    // recorded (the history held by another program at that moment): the next start records
    // it as the service would have, with its task, so the task sent again is told which
    // documents are on paper with their numbers, and no document is printed twice.
    void resentAfterAKillBeforeItsRecord() {
        requireCups();
        TestData data;
        data.openDatabase();
        numberedTemplate(500);
        const quint16 port = freePort();
        auto serve = [&data, port](QProcess& p) { return startServe(p, data, port); };
        const QJsonObject request = printRequest("R1", 300, "WebTest");
        const int jobsBefore = int(m_cups->jobs().size());
        QSqlDatabase db = Database::instance()->connection();
        // The statement that holds the lock differs between PostgreSQL and the other driver.
        const bool postgres = db.driverName() == QLatin1String("QPSQL");
        {
            QProcess first;
            QVERIFY(serve(first));
            ServiceClient client;
            QVERIFY(QTest::qWaitFor([&] { return client.open(port, "127.0.0.1", 200); }, 20000));
            const QJsonObject accepted = client.ask(request);
            QVERIFY2(status(accepted) == "success", QJsonDocument(accepted).toJson().constData());
            // A *.printing file appears in the unrecorded directory while a job is being sent to
            // the queue. The wait ends once one exists.
            const QDir unrecorded(data.path("unrecorded"));
            QVERIFY(QTest::qWaitFor(
                [&] { return !unrecorded.entryList({"*.printing"}, QDir::Files).isEmpty(); }, 120000));
            // The test's own transaction locks Bills (an exclusive table lock, or begin immediate
            // otherwise), so the service cannot record the job that is now reaching the queue.
            QSqlQuery hold(db);
            QVERIFY(postgres ? hold.exec("begin") && hold.exec("lock table Bills in exclusive mode")
                             : hold.exec("begin immediate"));
            // The job is in the queue while Bills is still empty; then the child is killed and the
            // lock released.
            QVERIFY(m_cups->waitForJobs(jobsBefore + 1, 120000));
            QCOMPARE(count("select count(*) from Bills"), 0);
            first.kill();
            first.waitForFinished();
            QVERIFY(hold.exec("rollback"));
        }
        // The second run must record the killed run's job, with its task, before answering the
        // resent request.
        QProcess second;
        QVERIFY(serve(second));
        ServiceClient client;
        QVERIFY(QTest::qWaitFor([&] { return client.open(port, "127.0.0.1", 200); }, 20000));
        QCOMPARE(status(client.ask(request)), QStringLiteral("success"));
        QVERIFY(client.waitNotices("R1", 300, 180000));
        QStringList before;
        for (const QJsonObject& n : client.notices("R1")) {
            QVERIFY2(status(n) == "printed", qPrintable(n.value("msg").toString()));
            if (n.value("msg").toString().contains("此前已打印"))
                before << n.value("number").toString();
        }
        // The test expects the killed run's one job to carry 200 of the 300 documents, each
        // reported as printed before.
        QCOMPARE(before.size(), 200);
        second.terminate();
        QVERIFY(second.waitForFinished(30000));
        before.sort();
        // The numbers reported as printed before must be exactly the BillNos of the first 200
        // bills recorded for R1, both lists sorted.
        QCOMPARE(TestData::joined("select b.BillNo from Bills b join WebPrints w on w.BillID = b.ID "
                                  "where w.TaskID = 'R1' and b.ID <= (select min(ID) + 199 from Bills) "
                                  "order by b.BillNo")
                     .split(','),
                 before);
        QCOMPARE(count("select count(distinct BillNo) from Bills"), 300);
        QCOMPARE(count("select count(distinct DocumentID) from WebPrints where TaskID='R1'"), 300);
        // 300 pages in total since the start, so the recorded job was not printed again.
        QCOMPARE(pagesSince(jobsBefore), 300);
    }

    // The example page in a real browser, served by `corvane serve`: it connects, lists
    // printers and templates, prints 20 documents on the printer queue (each page its own
    // receiver and a barcode that scans as its number) and previews a task as a PDF.
    void examplePageInBrowser() {
        requireCups();
        TestData data;
        data.openDatabase();
        numberedTemplate(40);
        // A default sender is stored, since the browser page sends receivers only.
        Database::instance()->exec(
            "insert into Links (Type, Man, Mobile, A, IsDefault) values ('S', ?, ?, ?, 1)",
            {"网店", "13900001111", "上海市徐汇区漕溪北路1号"});
        const quint16 port = freePort();
        QProcess serve;
        // Both output channels of the child are forwarded here.
        serve.setProcessChannelMode(QProcess::ForwardedChannels);
        serve.start(QStringLiteral(CORVANE_EXE),
                    data.programArgs() + QStringList{"serve", "--port", QString::number(port)});
        QVERIFY(serve.waitForStarted());
        // The probe waits until the child answers and keeps its connection for the rest of the
        // test, holding one slot.
        ServiceClient probe;
        QVERIFY(QTest::qWaitFor([&] { return probe.open(port, "127.0.0.1", 200); }, 20000));
        QCOMPARE(status(probe.ask({{"cmd", "getTemplates"}})), QStringLiteral("success"));
        HeadlessBrowser browser;
        // The example page is served by the service itself at its root; the test is skipped when
        // no headless browser can open it.
        if (const QString failure = browser.open(QStringLiteral("http://127.0.0.1:%1/").arg(port));
            !failure.isEmpty())
            QSKIP(qPrintable(failure));
        auto text = [&browser](const QString& id) {
            return browser.evaluate(QStringLiteral("document.getElementById('%1').textContent").arg(id))
                .toString();
        };
        browser.evaluate("document.getElementById('connect').click()");
        QVERIFY2(browser.waitUntil("document.getElementById('state').textContent.startsWith('已连接：')"),
                 qPrintable(text("state")));
        QVERIFY(
            browser
                .evaluate("[...document.getElementById('printers').options].some(o => o.value === 'WebTest')")
                .toBool());
        QVERIFY(
            browser
                .evaluate("[...document.getElementById('templates').options].some(o => o.value === '网单')")
                .toBool());
        QStringList lines;
        // Each line is name, phone and address. The phone's last four digits are the zero-padded
        // index, e.g. i = 7 gives 13800000007.
        for (int i = 0; i < 20; ++i)
            lines << QStringLiteral("网购%1,1380000%2,浙江省杭州市西湖区文三路%1号")
                         .arg(i)
                         .arg(i, 4, 10, QLatin1Char('0'));
        // Encoding a one-element JSON array and removing its brackets leaves a quoted, escaped
        // JavaScript string literal of the receiver lines.
        browser.evaluate(
            QStringLiteral("document.getElementById('receivers').value = %1;"
                           "document.getElementById('printers').value = 'WebTest';"
                           "document.getElementById('templates').value = '网单';"
                           "document.getElementById('print').click()")
                .arg(QString::fromUtf8(
                         QJsonDocument(QJsonArray{lines.join('\n')}).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1)));
        // The wait ends when all 20 result rows carry a data-status, within two minutes; the page
        // log is shown on failure.
        QVERIFY2(
            browser.waitUntil("document.querySelectorAll('#results tr[data-status]').length === 20", 120000),
            qPrintable(text("log")));
        // Cell 2 of each row holds the number the page was told for that receiver.
        const QJsonArray rows = browser
                                    .evaluate("[...document.querySelectorAll('#results tbody tr')].map(r => "
                                              "[r.dataset.status, r.cells[2].textContent])")
                                    .toArray();
        QCOMPARE(rows.size(), 20);
        QStringList numbers;
        for (const QJsonValue& row : rows) {
            QCOMPARE(row.toArray().at(0).toString(), QStringLiteral("printed"));
            numbers << row.toArray().at(1).toString();
        }
        QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), 20);
        QVERIFY(m_cups->waitForJobs(1));
        const QString job = m_cups->jobs().constLast();
        QCOMPARE(PdfProbe::pageCount(job), 20);
        const QList<PdfWord> words = PdfProbe::words(job);
        QTemporaryDir scans;
        for (int page = 0; page < 20; ++page) {
            QCOMPARE(PdfProbe::find(words, QStringLiteral("网购%1").arg(page), page).page, page);
            // Each page is rendered at 203 dpi, and its barcode must scan as CODE-128 with the
            // number of the row at the same index.
            const QString png = PdfProbe::renderPng(job, page, 203, scans.filePath(QString::number(page)));
            QCOMPARE(PdfProbe::barcodes(png), QStringList{"CODE-128:" + numbers[page]});
        }
        QCOMPARE(count("select count(*) from Bills"), 20);
        QCOMPARE(count("select count(*) from WebPrints"), 20);

        // A preview shows 20 pages as a blob URL and writes no new bills.
        browser.evaluate("document.getElementById('preview').click()");
        QVERIFY2(browser.waitUntil("document.getElementById('progress').textContent === '预览 20 张'"),
                 qPrintable(text("progress")));
        QVERIFY(browser.evaluate("document.getElementById('pdf').src.startsWith('blob:')").toBool());
        QCOMPARE(count("select count(*) from Bills"), 20);

        // Refused (every slot taken by other pages): the page says why.
        browser.evaluate("socket.close()");
        QVERIFY(browser.waitUntil("document.getElementById('state').textContent === '连接已断开'"));
        std::vector<std::unique_ptr<ServiceClient>> others;
        // The probe already holds one slot, so Connections − 1 more clients fill every slot.
        for (int i = 1; i < ServiceLimits::Connections; ++i) { // the probe holds one
            others.push_back(std::make_unique<ServiceClient>());
            QVERIFY(others.back()->open(port));
            QCOMPARE(status(others.back()->ask({{"cmd", "getTemplates"}})), QStringLiteral("success"));
        }
        // Reconnecting now is refused, and the page shows the full-connections reason.
        browser.evaluate("document.getElementById('connect').click()");
        QVERIFY2(browser.waitUntil("document.getElementById('state').textContent.startsWith('连接被拒绝：')"),
                 qPrintable(text("state")));
        QVERIFY2(text("state").contains("连接已满"), qPrintable(text("state")));
        serve.terminate();
        QVERIFY(serve.waitForFinished(30000));
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestService.
QTEST_MAIN(TestService)
#include "tst_service.moc"
