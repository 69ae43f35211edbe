/*
 * Drives a headless Chromium over its DevTools protocol. open starts the browser with a throwaway
 * profile, reads the DevTools port from its output, finds the page target in the HTTP list, opens
 * a WebSocket to it and waits until the address has loaded. evaluate sends Runtime.evaluate calls
 * with rising ids and picks its own reply from the queue filled by the constructor's handler.
 * Replies arrive only while events are processed, which the QTest::qWaitFor loops do.
 */
#include "HeadlessBrowser.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

HeadlessBrowser::HeadlessBrowser() {
    // Every frame, reply or event alike, is appended; evaluate removes only the replies it matches
    // by id.
    QObject::connect(&m_page, &QWebSocket::textMessageReceived, [this](const QString& text) {
        m_answers.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
}

HeadlessBrowser::~HeadlessBrowser() {
    m_page.close();
    m_chromium.terminate();
    if (!m_chromium.waitForFinished(5000))
        m_chromium.kill();
    m_chromium.waitForFinished(5000);
}

QString HeadlessBrowser::open(const QString& url) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (program.isEmpty())
        return QStringLiteral("chromium is not installed");
    m_chromium.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets Chromium choose a free debugging port, which it then prints.
    m_chromium.start(program, {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                               "--remote-debugging-port=0", "--user-data-dir=" + m_profile.path(), url});
    if (!m_chromium.waitForStarted())
        return QStringLiteral("chromium did not start");
    // "DevTools listening on ws://127.0.0.1:PORT/devtools/browser/…" on stderr.
    QString port;
    QByteArray said;
    const bool listening = QTest::qWaitFor(
        [&] {
            m_chromium.waitForReadyRead(100);
            // Output is accumulated because the line can arrive split over several reads.
            said += m_chromium.readAll();
            static const QRegularExpression devtools(QStringLiteral("ws://127\\.0\\.0\\.1:(\\d+)/"));
            const QRegularExpressionMatch m = devtools.match(QString::fromUtf8(said));
            if (m.hasMatch())
                port = m.captured(1);
            return !port.isEmpty();
        },
        30000);
    if (!listening)
        return QStringLiteral("chromium's DevTools did not answer");
    // The page's own endpoint, from the list of targets.
    QNetworkAccessManager http;
    QString endpoint;
    const bool listed = QTest::qWaitFor(
        [&] {
            // Each try waits for its reply in a nested event loop; when several targets are pages,
            // the last one listed wins.
            QNetworkReply* reply =
                http.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port))));
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            for (const QJsonValue& t : QJsonDocument::fromJson(reply->readAll()).array())
                if (t.toObject().value("type").toString() == QLatin1String("page"))
                    endpoint = t.toObject().value("webSocketDebuggerUrl").toString();
            reply->deleteLater();
            return !endpoint.isEmpty();
        },
        20000);
    if (!listed)
        return QStringLiteral("chromium opened no page");
    m_page.open(QUrl(endpoint));
    if (!QTest::qWaitFor([this] { return m_page.state() == QAbstractSocket::ConnectedState; }, 10000))
        return QStringLiteral("the page's DevTools endpoint did not answer");
    // The target starts as a blank page, complete at once, before it goes to the address.
    if (!waitUntil(QStringLiteral("location.href !== 'about:blank' && document.readyState === 'complete'"),
                   30000))
        return QStringLiteral("the page did not load");
    return {};
}

QJsonValue HeadlessBrowser::evaluate(const QString& expression, int msecs) {
    // Ids start at 1, so a message without an id, which toInt reads as 0, never matches a call.
    const int id = m_nextId++;
    const QJsonObject call{
        {"id", id},
        {"method", "Runtime.evaluate"},
        {"params", QJsonObject{{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}}};
    m_page.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
    QJsonValue value;
    // No answer in time leaves the value undefined, which the callers check.
    (void)QTest::qWaitFor(
        [&] {
            for (qsizetype i = 0; i < m_answers.size(); ++i)
                if (m_answers[i].value("id").toInt() == id) {
                    // The reply carries the value at result.result.value.
                    value = m_answers.takeAt(i).value("result").toObject().value("result").toObject().value(
                        "value");
                    return true;
                }
            return false;
        },
        msecs);
    return value;
}

bool HeadlessBrowser::waitUntil(const QString& expression, int msecs) {
    // A call with no answer within 5 s gives an undefined value, which toBool reads as false, so
    // the check is repeated until msecs run out.
    return QTest::qWaitFor([&] { return evaluate(expression, 5000).toBool(); }, msecs);
}
