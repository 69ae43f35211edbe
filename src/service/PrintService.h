#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;
class TaskQueue;
struct ServiceRequest;

// The local print service: web pages of this computer reach it over a WebSocket on the
// loopback addresses (127.0.0.1 and ::1), send JSON commands and get replies and one
// notice per document printed. Only origins allowed may connect; a token, when one is
// set, must come with a client's first message. A plain browser request on the same port
// gets the example page, so a shop can try the service at http://127.0.0.1:PORT/.
class PrintService : public QObject {
    Q_OBJECT
public:
    explicit PrintService(QObject* parent = nullptr);
    ~PrintService() override;

    // Listens on the port ([service] Port when 0). Empty when listening; else why not.
    QString start(quint16 port = 0);
    // Stops listening and closes every connection; a task under way stops after its
    // current document.
    void stop();
    bool listening() const;
    // A task is printing now (its waybills are being drawn and recorded).
    bool busy() const;
    quint16 port() const { return m_port; }
    // Unknown origins are asked about (the desktop program) or refused and logged.
    void setAskOrigins(bool ask) { m_askOrigins = ask; }

Q_SIGNALS:
    // What the clerk sees in the status bar.
    void activity(const QString& text);
    // A line for the service's log (refused clients and the like).
    void logged(const QString& line);

private:
    struct Client {
        QPointer<QWebSocket> socket;
        QString origin;
        bool admitted = false; // its origin is allowed
        bool known = false;    // its token was checked
        QStringList waiting;   // frames that came while its origin was being asked about
        QStringList inbox;     // requests waiting their turn
        double allowance = 0;  // requests it may send now
        QElapsedTimer since;
        QPointer<QTimer> deadline; // closes it when it is not admitted, or sends nothing valid, in time
    };
    void greet(QTcpSocket* socket);
    void accept();
    void admit(quint64 id);
    void askAbout(const QString& origin);
    void refuse(quint64 id, const QString& message);
    void receive(quint64 id, const QString& frame);
    void handle(quint64 id, const QString& frame);
    void answer(quint64 id, const ServiceRequest& request);
    void send(quint64 id, const QString& text);
    void drop(quint64 id);
    bool allowed(const QString& origin) const;
    bool refused(const QString& origin) const;
    bool throttled(Client& client);
    void startDeadline(quint64 id, int seconds, const QString& message);
    void serveNext();
    QJsonArray printers(QString* fallback);
    int admittedCount() const;

    std::unique_ptr<QTcpServer> m_v4;
    std::unique_ptr<QTcpServer> m_v6;
    std::unique_ptr<QWebSocketServer> m_handshakes; // takes the connections that ask to upgrade
    std::unique_ptr<TaskQueue> m_tasks;
    std::map<quint64, Client> m_clients;
    quint64 m_nextId = 1;
    quint16 m_port = 0;
    QString m_token; // stored form
    bool m_askOrigins = false;
    bool m_asking = false;
    std::deque<quint64> m_turns; // clients with requests waiting, served one request each in turn
    bool m_serving = false;      // a turn is scheduled
    int m_tokenFailures = 0;
    QElapsedTimer m_sinceTokenFailure;
    QJsonArray m_printers;
    QString m_defaultPrinter;
    QElapsedTimer m_printersAge;
};
