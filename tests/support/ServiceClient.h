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
    bool Open(quint16 port, const QString& host = QStringLiteral("127.0.0.1"), int msecs = 5000);
    bool Connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Waits until the service closed the connection.
    bool WaitClosed(int msecs = 5000);

    void Send(const QJsonObject& request);
    void SendText(const QString& frame) { m_socket.sendTextMessage(frame); }
    void SendBinary(const QByteArray& frame) { m_socket.sendBinaryMessage(frame); }
    // The first message received (kept or to come) that satisfies `match`; empty on timeout.
    QJsonObject WaitFor(const std::function<bool(const QJsonObject&)>& match, int msecs = 30000);
    // A request with that requestID sent and its reply.
    QJsonObject Ask(QJsonObject request, int msecs = 30000);
    // notifyPrintResult messages of that task received so far.
    QList<QJsonObject> Notices(const QString& taskId) const;
    bool WaitNotices(const QString& taskId, int count, int msecs = 60000);

    QList<QJsonObject> received;
    // Called as each message arrives (a page reacting at once, e.g. cancelling).
    std::function<void(const QJsonObject&)> onMessage;

private:
    QWebSocket m_socket;
    int m_nextId = 1;
};
