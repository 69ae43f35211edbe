#include "ServiceClient.h"

#include <QJsonDocument>
#include <QTest>

ServiceClient::ServiceClient(const QString& origin) : m_socket(origin) {
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        received.append(message);
        if (onMessage)
            onMessage(message);
    });
}

bool ServiceClient::Open(quint16 port, const QString& host, int msecs) {
    const QString address =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    m_socket.open(QUrl(QStringLiteral("ws://%1:%2").arg(address).arg(port)));
    return QTest::qWaitFor([this] { return Connected(); }, msecs);
}

bool ServiceClient::WaitClosed(int msecs) {
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, msecs);
}

void ServiceClient::Send(const QJsonObject& request) {
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}

QJsonObject ServiceClient::WaitFor(const std::function<bool(const QJsonObject&)>& match, int msecs) {
    QJsonObject found;
    QTest::qWaitFor(
        [&] {
            for (const QJsonObject& m : std::as_const(received))
                if (match(m)) {
                    found = m;
                    return true;
                }
            return false;
        },
        msecs);
    return found;
}

QJsonObject ServiceClient::Ask(QJsonObject request, int msecs) {
    const QString id = QStringLiteral("r%1").arg(m_nextId++);
    request.insert(QStringLiteral("requestID"), id);
    Send(request);
    return WaitFor(
        [&id](const QJsonObject& m) { return m.value(QLatin1String("requestID")).toString() == id; }, msecs);
}

QList<QJsonObject> ServiceClient::Notices(const QString& taskId) const {
    QList<QJsonObject> notices;
    for (const QJsonObject& m : received)
        if (m.value(QLatin1String("cmd")).toString() == QLatin1String("notifyPrintResult") &&
            m.value(QLatin1String("taskID")).toString() == taskId)
            notices.append(m);
    return notices;
}

bool ServiceClient::WaitNotices(const QString& taskId, int count, int msecs) {
    return QTest::qWaitFor([&] { return Notices(taskId).size() >= count; }, msecs);
}
