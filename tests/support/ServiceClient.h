#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QWebSocket>

#include <functional>

// A client of the print service as a web page is: one WebSocket with an origin, JSON
// requests, every message that came back kept in order.
class ServiceClient : public QObject {
    Q_OBJECT
public:
    explicit ServiceClient(const QString& origin = QString());
    bool open(quint16 port, const QString& host = QStringLiteral("127.0.0.1"), int msecs = 5000);
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Waits until the service closed the connection.
    bool waitClosed(int msecs = 5000);

    void send(const QJsonObject& request);
    void sendText(const QString& frame) { m_socket.sendTextMessage(frame); }
    void sendBinary(const QByteArray& frame) { m_socket.sendBinaryMessage(frame); }
    // The first message received (kept or to come) that satisfies `match`; empty on timeout.
    QJsonObject waitFor(const std::function<bool(const QJsonObject&)>& match, int msecs = 30000);
    // A request with that requestID sent and its reply.
    QJsonObject ask(QJsonObject request, int msecs = 30000);
    // notifyPrintResult messages of that task received so far.
    QList<QJsonObject> notices(const QString& taskId) const;
    bool waitNotices(const QString& taskId, int count, int msecs = 60000);

    QList<QJsonObject> received;
    // Called as each message arrives (a page reacting at once, e.g. cancelling).
    std::function<void(const QJsonObject&)> onMessage;

private:
    QWebSocket m_socket;
    int m_nextId = 1;
};
