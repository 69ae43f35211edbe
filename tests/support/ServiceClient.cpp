/*
 * Drives the print service over one QWebSocket the way a web page would. Every incoming text frame
 * is parsed as JSON and appended to received before onMessage sees it, and the waiting helpers
 * read only that list. open and waitClosed poll the socket state through QTest::qWaitFor, while
 * waitFor sleeps in a local event loop that the next frame or the deadline wakes. ask tags a
 * request with a fresh requestID and waits for the reply that carries it; notices and waitNotices
 * pick the notifyPrintResult messages of one task out of the same list.
 */
#include "ServiceClient.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

ServiceClient::ServiceClient(const QString& origin) : m_socket(origin) {
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        // A frame that is not a JSON object still appends an empty object, so received holds
        // exactly one entry per text frame, in arrival order.
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        received.append(message);
        if (onMessage)
            onMessage(message);
    });
}

bool ServiceClient::open(quint16 port, const QString& host, int msecs) {
    const QString address =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    m_socket.open(QUrl(QStringLiteral("ws://%1:%2").arg(address).arg(port)));
    // Returns false if the socket is not connected within msecs; the connection attempt itself is
    // left running.
    return QTest::qWaitFor([this] { return connected(); }, msecs);
}

bool ServiceClient::waitClosed(int msecs) {
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, msecs);
}

void ServiceClient::send(const QJsonObject& request) {
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}

// Each message is tested at most once per call, in order, starting with those already kept;
// waitNotices counts on that.
QJsonObject ServiceClient::waitFor(const std::function<bool(const QJsonObject&)>& match, int msecs) {
    // Woken by each message, not by polling: a round trip is timed as a page sees it.
    QDeadlineTimer deadline(msecs);
    qsizetype seen = 0;
    while (true) {
        for (; seen < received.size(); ++seen)
            if (match(received[seen]))
                return received[seen];
        if (deadline.hasExpired())
            return {};
        QEventLoop loop;
        // Queued, so the loop quits only after the constructor's direct slot has appended the new
        // frame. The connection is dropped each round, so a later frame never reaches a finished
        // loop.
        const QMetaObject::Connection woken = connect(&m_socket, &QWebSocket::textMessageReceived, &loop,
                                                      &QEventLoop::quit, Qt::QueuedConnection);
        // At least 1 ms, because remainingTime reaches 0 just before expiry; the next round then
        // sees hasExpired and returns empty.
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(woken);
    }
}

QJsonObject ServiceClient::ask(QJsonObject request, int msecs) {
    // Ids run r1, r2 and so on per client, so a reply to an earlier request never satisfies a
    // later ask.
    const QString id = QStringLiteral("r%1").arg(m_nextId++);
    request.insert(QStringLiteral("requestID"), id);
    send(request);
    // id is captured by reference, which holds because waitFor returns before id goes out of
    // scope.
    return waitFor(
        [&id](const QJsonObject& m) { return m.value(QLatin1String("requestID")).toString() == id; }, msecs);
}

QList<QJsonObject> ServiceClient::notices(const QString& taskId) const {
    QList<QJsonObject> notices;
    for (const QJsonObject& m : received)
        if (m.value(QLatin1String("cmd")).toString() == QLatin1String("notifyPrintResult") &&
            m.value(QLatin1String("taskID")).toString() == taskId)
            notices.append(m);
    return notices;
}

bool ServiceClient::waitNotices(const QString& taskId, int count, int msecs) {
    // found persists across calls of match, which waitFor makes once per message. With one notice
    // already kept and count 2, the scan leaves found at 1 and the wait ends on the next notice.
    int found = 0;
    return !waitFor(
                [&](const QJsonObject& m) {
                    found += m.value(QLatin1String("cmd")).toString() == QLatin1String("notifyPrintResult") &&
                             m.value(QLatin1String("taskID")).toString() == taskId;
                    return found >= count;
                },
                msecs)
                .isEmpty();
}
