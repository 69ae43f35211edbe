/*
 * Runs a print service on the loopback addresses. greet answers plain HTTP requests with the
 * example page or a 404, and hands WebSocket upgrades to a QWebSocketServer. Each accepted socket
 * becomes a Client in m_clients under an id that is never reused. The page's origin decides
 * whether the client is admitted, refused or held while the user is asked. Admitted clients are
 * rate-limited, and their frames are queued in m_turns and served one per event-loop pass. The
 * first request must carry the token if one is set. Commands go to the catalog or the TaskQueue.
 */
#include "PrintService.h"

#include "AccessToken.h"
#include "AppError.h"
#include "Options.h"
#include "Seam.h"
#include "ServiceCatalog.h"
#include "ServiceLimits.h"
#include "ServiceRequest.h"
#include "TaskQueue.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

QStringList originList(const QString& text) {
    // Entries may be separated by any mix of whitespace, commas and semicolons, so "a b,c" gives
    // three.
    return text.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
}

bool listed(const QString& list, const QString& origin) {
    // Only whole entries match, ignoring case.
    return originList(list).contains(origin, Qt::CaseInsensitive);
}

// The header of a browser's request, once it has all come: the upgrade to a WebSocket, or
// a page asked for.
constexpr qint64 HeaderBytes = 16 * 1024;

QByteArray httpAnswer(const QByteArray& status, const QByteArray& type, const QByteArray& body) {
    // Content-Length is taken from the body, and "Connection: close" matches the disconnect that
    // follows every answer.
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
           // The example page prints: no other page may frame it and click its buttons.
           "X-Frame-Options: DENY\r\nContent-Security-Policy: frame-ancestors 'none'\r\n"
           "Connection: close\r\n\r\n" +
           body;
}

// The page's own origin when it came from this service: any loopback name with this port.
bool ownPage(const QString& origin, quint16 port) {
    // An origin with no explicit port gives -1, so it never matches a listening port.
    const QUrl url(origin);
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") && url.port() == port &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
            host == QLatin1String("::1"));
}

QString connectionsFull() {
    return QStringLiteral("本机打印服务的连接已满（最多 %1 个），请关闭不用的网页后再试")
        .arg(ServiceLimits::Connections);
}

QString connectRefusal(const QString& message) {
    return ServiceProtocol::text(ServiceProtocol::failure(QStringLiteral("connect"), QJsonValue(), message));
}

} // namespace

PrintService::PrintService(QObject* parent)
    : QObject(parent),
      m_tasks(std::make_unique<TaskQueue>([this](quint64 client, const QJsonObject& message) {
          // Task notices reach the client by id through send, which drops them once that client is
          // gone.
          send(client, ServiceProtocol::text(message));
      })) {
    connect(m_tasks.get(), &TaskQueue::activity, this, &PrintService::activity);
    connect(m_tasks.get(), &TaskQueue::logged, this, &PrintService::logged);
}

PrintService::~PrintService() {
    stop();
}

bool PrintService::listening() const {
    // Only the IPv4 server counts, because the IPv6 one is optional.
    return m_v4 && m_v4->isListening();
}

bool PrintService::busy() const {
    return m_tasks->busy();
}

namespace {

// Why a port cannot be listened on, in the words of the rest of the message.
QString listenProblem(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("端口已被别的程序占用");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("没有使用这个端口的权限");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QStringLiteral("本机没有这个地址");
    case QAbstractSocket::SocketResourceError:
        return QStringLiteral("系统资源不足");
    default:
        // Any other error is reported by its numeric code.
        return QStringLiteral("网络错误，代码 %1").arg(int(error));
    }
}

} // namespace

QString PrintService::start(quint16 port) {
    // Stopping first means a restart never keeps old servers or clients. An empty return means
    // success; any other text explains the failure.
    stop();
    // Port 0 means the port comes from config.ini: "8080" is accepted, while "0", "70000" or "abc"
    // return a message.
    if (port == 0) {
        const QString text = ServiceOptions::Port.read().trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < 1 || value > 65535)
            return QStringLiteral("config.ini 的 [service] 节中 Port=%1 不是有效的端口号（1 到 65535）")
                .arg(text);
        port = quint16(value);
    }
    QString tokenNote;
    m_token = AccessToken::load(&tokenNote);
    if (!tokenNote.isEmpty())
        Q_EMIT logged(tokenNote);
    m_handshakes =
        std::make_unique<QWebSocketServer>(QStringLiteral("Corvane"), QWebSocketServer::NonSecureMode);
    connect(m_handshakes.get(), &QWebSocketServer::newConnection, this, [this] { accept(); });
    m_v4 = std::make_unique<QTcpServer>();
    if (!m_v4->listen(QHostAddress::LocalHost, port)) {
        const QString why = listenProblem(m_v4->serverError());
        m_v4.reset();
        return QStringLiteral(
                   "打印服务无法在端口 %1 上启动（%2）。如果端口已被别的程序占用，请在 config.ini 的 "
                   "[service] 节把 Port= 改为别的端口（corvane serve 可用 --port），并告知网页使用新端口。")
            .arg(port)
            .arg(why);
    }
    // m_port is set only once IPv4 listening works; ownPage compares origins against it.
    m_port = port;
    // A computer without IPv6 on its loopback still serves 127.0.0.1.
    m_v6 = std::make_unique<QTcpServer>();
    if (!m_v6->listen(QHostAddress::LocalHostIPv6, port)) {
        Q_EMIT logged(QStringLiteral("打印服务只在 127.0.0.1 上监听（::1 不可用：%1）")
                          .arg(listenProblem(m_v6->serverError())));
        m_v6.reset();
    }
    for (QTcpServer* server : {m_v4.get(), m_v6.get()})
        if (server)
            connect(server, &QTcpServer::newConnection, this, [this, server] {
                // One signal may stand for several connections, so every pending one is taken.
                while (QTcpSocket* socket = server->nextPendingConnection())
                    greet(socket);
            });
    return {};
}

void PrintService::stop() {
    m_tasks->cancelAll();
    for (auto& [id, client] : m_clients)
        if (client.socket) {
            // Disconnecting first keeps the socket's later signals from calling drop while the map
            // is being cleared.
            client.socket->disconnect(this);
            client.socket->close();
            client.socket->deleteLater();
        }
    m_clients.clear();
    m_turns.clear();
    m_v4.reset();
    m_v6.reset();
    m_handshakes.reset();
    m_port = 0;
}

void PrintService::greet(QTcpSocket* socket) {
    socket->setParent(this);
    // A reply goes out at once, not held back for the client's acknowledgement of the last.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A client that never finishes its request is not waited for.
    auto* patience = new QTimer(socket);
    patience->setSingleShot(true);
    // The timer is the socket's child and dies with it; after 10 seconds without a full request
    // the socket is aborted.
    connect(patience, &QTimer::timeout, socket, &QTcpSocket::abort);
    patience->start(10000);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, patience] {
        // Peeked, not read: an upgrade goes to the WebSocket server with every byte.
        const QByteArray head = socket->peek(HeaderBytes);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            // With no blank line yet, the answer waits for more bytes, unless 16 KiB have already
            // come without one.
            if (socket->bytesAvailable() >= HeaderBytes) {
                socket->write(httpAnswer("431 Request Header Fields Too Large", "text/plain", ""));
                socket->disconnectFromHost();
            }
            return;
        }
        // Lowercasing makes header names match in any case, and the leading "\r\n" restricts the
        // match to the start of a header line.
        const QByteArray header = head.left(end).toLower();
        if (header.contains("\r\nupgrade: websocket")) {
            // The timeout, this handler and the delete-on-disconnect are removed, leaving the
            // socket to the WebSocket server alone.
            delete patience;
            socket->disconnect(this);
            socket->disconnect(socket);
            if (m_handshakes)
                m_handshakes->handleConnection(socket);
            return;
        }
        // Only one request is answered per connection.
        socket->disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        const QByteArray line = head.left(head.indexOf("\r\n"));
        // The path is the request line's second word, so "/?x" or "/index.html" gets the 404.
        const QByteArray path = line.split(' ').value(1);
        QFile page(QStringLiteral(":/service/web-print.html"));
        if (line.startsWith("GET ") && (path == "/" || path == "/web-print.html") &&
            page.open(QIODevice::ReadOnly))
            socket->write(httpAnswer("200 OK", "text/html; charset=utf-8", page.readAll()));
        else
            socket->write(
                httpAnswer("404 Not Found", "text/plain; charset=utf-8",
                           "Corvane print service: use a WebSocket, or open / for the example page.\n"));
        // Pending bytes are written before the close, and the disconnected signal then deletes the
        // socket.
        socket->disconnectFromHost();
    });
}

void PrintService::accept() {
    {
        QWebSocketServer* server = m_handshakes.get();
        while (server && server->hasPendingConnections()) {
            QWebSocket* socket = server->nextPendingConnection();
            socket->setParent(this);
            const QString origin = socket->origin();
            QString full;
            // An allowed origin is turned away only when every admitted slot is taken.
            if (allowed(origin)) {
                if (admittedCount() >= ServiceLimits::Connections)
                    full = connectionsFull();
            } else if (!refused(origin) && m_askOrigins) {
                // A page not yet allowed holds no slot; only a few may wait for the user.
                QSet<QString> asked;
                int waiting = 0;
                for (const auto& [id, client] : m_clients)
                    if (!client.admitted) {
                        ++waiting;
                        asked.insert(client.origin);
                    }
                if (waiting >= ServiceLimits::Unadmitted ||
                    (!asked.contains(origin) && asked.size() >= ServiceLimits::OriginsAsked))
                    full = QStringLiteral("等待本机用户确认的网页太多，请稍后再试");
            }
            // These refusals never enter m_clients. Refused or unasked origins pass this check and
            // are refused below through refuse.
            if (!full.isEmpty()) {
                Q_EMIT logged(QStringLiteral("拒绝连接：%1（%2）").arg(full, origin));
                socket->sendTextMessage(connectRefusal(full));
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
                socket->deleteLater();
                continue;
            }
            // Held clients get the smaller limits until admit raises them.
            socket->setMaxAllowedIncomingMessageSize(ServiceLimits::UnadmittedMessageBytes);
            socket->setMaxAllowedIncomingFrameSize(ServiceLimits::UnadmittedMessageBytes);
            // Ids only grow, so a late task notice for a closed client finds nothing.
            const quint64 id = m_nextId++;
            Client& client = m_clients[id];
            client.socket = socket;
            client.origin = socket->origin();
            // The allowance starts full, so a new client may send Burst requests at once.
            client.allowance = ServiceLimits::Burst;
            client.since.start();
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, id](const QString& frame) { receive(id, frame); });
            connect(socket, &QWebSocket::binaryMessageReceived, this, [this, id] {
                send(id, ServiceProtocol::text(ServiceProtocol::failure(
                             QString(), QJsonValue(), QStringLiteral("只接受文字消息（JSON）"))));
            });
            connect(socket, &QWebSocket::disconnected, this, [this, id] { drop(id); });
            // Order matters: the deadline is set before the question, so a user who never answers
            // still ends the wait.
            if (allowed(client.origin)) {
                admit(id);
            } else if (refused(client.origin) || !m_askOrigins) {
                refuse(id, QStringLiteral(
                               "网页 %1 不在本机打印服务的允许列表中（config.ini [service] AllowedOrigins=）")
                               .arg(client.origin));
            } else {
                startDeadline(id, ServiceLimits::UnadmittedSeconds,
                              QStringLiteral("本机用户没有及时确认是否允许网页 %1 使用打印服务，请稍后再连接")
                                  .arg(client.origin));
                askAbout(client.origin);
            }
        }
    }
}

// A page of no origin is no browser's (browsers always send one): a program of this
// computer, which could print without the service anyway.
bool PrintService::allowed(const QString& origin) const {
    // An empty origin is always allowed, and so is the service's own example page.
    return origin.isEmpty() || ownPage(origin, m_port) ||
           listed(ServiceOptions::AllowedOrigins.read(), origin);
}

bool PrintService::refused(const QString& origin) const {
    return listed(ServiceOptions::RefusedOrigins.read(), origin);
}

void PrintService::askAbout(const QString& origin) {
    // Asked from the event loop, not from inside the server's signal; one question at a time.
    QTimer::singleShot(0, this, [this, origin] {
        // m_asking stops a call that arrives while a question is still open from asking another.
        if (m_asking)
            return;
        // The clients may have left, or been refused by their deadline, before this ran.
        bool pending = false;
        for (const auto& [id, client] : m_clients)
            pending = pending || (!client.admitted && client.origin == origin);
        if (!pending)
            return;
        // Checked again because an earlier question may already have put this origin on a list.
        bool allow = allowed(origin);
        if (!allow && !refused(origin)) {
            m_asking = true;
            allow = Seam::current().ask(QStringLiteral("网页打印"),
                                        QStringLiteral("允许 %1 使用本机打印服务？").arg(origin), Answer::No);
            m_asking = false;
            // The answer is appended to the matching list, so the origin is not asked again. If
            // writing fails, the answer still applies to the clients waiting now.
            const TextSetting& list = allow ? ServiceOptions::AllowedOrigins : ServiceOptions::RefusedOrigins;
            try {
                list.write((originList(list.read()) << origin).join(QLatin1Char(' ')));
            } catch (const AppError& e) {
                Q_EMIT activity(e.text());
            }
        }
        // Ids are collected first, because refuse erases clients from the map.
        QList<quint64> ids;
        for (const auto& [id, client] : m_clients)
            if (!client.admitted && client.origin == origin)
                ids << id;
        for (quint64 id : ids)
            if (allow)
                admit(id);
            else
                refuse(id, QStringLiteral("本机用户没有允许网页 %1 使用打印服务").arg(origin));
        // Pages of other origins that came while this one was asked about.
        for (const auto& [id, client] : m_clients)
            if (!client.admitted)
                askAbout(client.origin);
    });
}

int PrintService::admittedCount() const {
    return int(
        std::count_if(m_clients.cbegin(), m_clients.cend(), [](const auto& c) { return c.second.admitted; }));
}

void PrintService::startDeadline(quint64 id, int seconds, const QString& message) {
    auto it = m_clients.find(id);
    if (it == m_clients.end() || !it->second.socket)
        return;
    // Any earlier deadline is replaced, so at most one timer runs per client.
    delete it->second.deadline;
    auto* timer = new QTimer(it->second.socket);
    timer->setSingleShot(true);
    // Refusing by id makes a timer that fires after the client has left do nothing.
    connect(timer, &QTimer::timeout, this, [this, id, message] { refuse(id, message); });
    timer->start(seconds * 1000);
    it->second.deadline = timer;
}

void PrintService::admit(quint64 id) {
    auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    // Asked about, the page may have come while every slot was taken meanwhile.
    if (admittedCount() >= ServiceLimits::Connections) {
        refuse(id, connectionsFull());
        return;
    }
    it->second.admitted = true;
    if (QWebSocket* socket = it->second.socket) {
        // Admitted clients get the full message and frame limits.
        socket->setMaxAllowedIncomingMessageSize(ServiceLimits::MessageBytes);
        socket->setMaxAllowedIncomingFrameSize(ServiceLimits::MessageBytes);
    }
    // The client must now send a valid request within FirstMessageSeconds; handle deletes this
    // timer when one arrives.
    startDeadline(
        id, ServiceLimits::FirstMessageSeconds,
        QStringLiteral("%1 秒内没有收到有效的请求，连接已关闭").arg(ServiceLimits::FirstMessageSeconds));
    // Frames held during the wait are replayed in order and pass through the same rate limit.
    const QStringList waiting = std::exchange(it->second.waiting, {});
    for (const QString& frame : waiting)
        receive(id, frame);
}

void PrintService::refuse(quint64 id, const QString& message) {
    auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    Q_EMIT logged(QStringLiteral("拒绝连接：%1").arg(message));
    if (QWebSocket* socket = it->second.socket) {
        socket->sendTextMessage(connectRefusal(message));
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    }
    // The refusal is sent before the close, and drop then forgets the client.
    drop(id);
}

bool PrintService::throttled(Client& client) {
    // A token bucket refilled at PerSecond per second and capped at Burst: 500 ms since the last
    // request adds half of PerSecond, and each request spends 1.
    client.allowance = std::min<double>(
        ServiceLimits::Burst, client.allowance + client.since.restart() * ServiceLimits::PerSecond / 1000.0);
    if (client.allowance < 1)
        return true;
    client.allowance -= 1;
    return false;
}

void PrintService::receive(quint64 id, const QString& frame) {
    auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    Client& client = it->second;
    if (!client.admitted) {
        // Kept until the user answers; a page flooding meanwhile loses the surplus.
        if (client.waiting.size() < ServiceLimits::UnadmittedFrames)
            client.waiting << frame;
        return;
    }
    if (throttled(client)) {
        send(id, ServiceProtocol::text(
                     ServiceProtocol::failure(QString(), QJsonValue(),
                                              QStringLiteral("请求太频繁（每秒最多 %1 个），此请求没有执行")
                                                  .arg(ServiceLimits::PerSecond))));
        return;
    }
    // Served in turn with the other clients' requests, one per pass of the event loop: a
    // burst of one page never holds back another's replies, nor a task's notices.
    if (client.inbox.isEmpty())
        m_turns.push_back(id);
    client.inbox << frame;
    // m_serving keeps a single serveNext scheduled at a time.
    if (!m_serving) {
        m_serving = true;
        QTimer::singleShot(0, this, &PrintService::serveNext);
    }
}

void PrintService::serveNext() {
    m_serving = false;
    // Ids that have left or have empty inboxes are skipped. One frame is served, then its id goes
    // to the back of the queue: with A holding three frames and B one, the order is A, B, A, A.
    while (!m_turns.empty()) {
        const quint64 id = m_turns.front();
        m_turns.pop_front();
        auto it = m_clients.find(id);
        if (it == m_clients.end() || it->second.inbox.isEmpty())
            continue;
        const QString frame = it->second.inbox.takeFirst();
        if (!it->second.inbox.isEmpty())
            m_turns.push_back(id);
        handle(id, frame);
        break;
    }
    if (!m_turns.empty() && !m_serving) {
        m_serving = true;
        QTimer::singleShot(0, this, &PrintService::serveNext);
    }
}

void PrintService::handle(quint64 id, const QString& frame) {
    auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    Client& client = it->second;
    auto parsed = ServiceProtocol::parse(frame);
    // A frame that does not parse gets the failure reply, but the connection stays open and its
    // deadline keeps running.
    if (const QJsonObject* failure = std::get_if<QJsonObject>(&parsed)) {
        send(id, ServiceProtocol::text(*failure));
        return;
    }
    const ServiceRequest& request = std::get<ServiceRequest>(parsed);
    // The token is checked only until the client has passed once.
    if (!client.known && !m_token.isEmpty()) {
        // Each wrong token doubles the wait before the next one is even checked.
        const qint64 wait = m_tokenFailures == 0
                                ? 0
                                : std::min<qint64>(qint64(ServiceLimits::TokenWaitMaxSeconds) * 1000,
                                                   250LL << std::min(m_tokenFailures, 20));
        // During the wait, tokens are refused unchecked and the count does not grow.
        const bool tooSoon = m_tokenFailures > 0 && m_sinceTokenFailure.elapsed() < wait;
        if (tooSoon || !AccessToken::matches(m_token, request.token)) {
            if (!tooSoon) {
                ++m_tokenFailures;
                m_sinceTokenFailure.start();
            }
            Q_EMIT logged(QStringLiteral("拒绝连接：%1 的访问口令不对").arg(client.origin));
            send(id, ServiceProtocol::text(ServiceProtocol::failure(
                         request, tooSoon ? QStringLiteral("访问口令错误次数过多，请稍后再试")
                                          : QStringLiteral("访问口令不对或没有提供（token）"))));
            if (client.socket)
                client.socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            drop(id);
            return;
        }
        // A correct token resets the count for every client.
        m_tokenFailures = 0;
    }
    client.known = true;
    delete client.deadline;
    answer(id, request);
}

void PrintService::answer(quint64 id, const ServiceRequest& request) {
    QJsonObject reply;
    try {
        // getPrinters and getTemplates are answered here; print and getTaskStatus go to the task
        // queue, and any other command goes to cancel.
        if (request.cmd == QLatin1String("getPrinters")) {
            reply = ServiceProtocol::success(request);
            QString fallback;
            reply.insert(QStringLiteral("printers"), printers(&fallback));
            reply.insert(QStringLiteral("defaultPrinter"), fallback);
        } else if (request.cmd == QLatin1String("getTemplates")) {
            reply = ServiceProtocol::success(request);
            reply.insert(QStringLiteral("templates"), ServiceCatalog::templates());
        } else {
            auto it = m_clients.find(id);
            const QString origin = it == m_clients.end() ? QString() : it->second.origin;
            if (request.cmd == QLatin1String("print"))
                reply = m_tasks->add(request, id, origin);
            else if (request.cmd == QLatin1String("getTaskStatus"))
                reply = m_tasks->status(request, origin);
            else
                reply = m_tasks->cancel(request, origin);
        }
    } catch (const AppError& e) {
        // An AppError becomes a failure reply to this request; other exceptions are not caught
        // here.
        reply = ServiceProtocol::failure(request, e.text());
    }
    // An empty reply sends nothing.
    if (!reply.isEmpty())
        send(id, ServiceProtocol::text(reply));
}

QJsonArray PrintService::printers(QString* fallback) {
    // The print system is slow to ask; pages asking often share one recent answer.
    if (!m_printersAge.isValid() || m_printersAge.elapsed() > ServiceLimits::PrinterListSeconds * 1000) {
        m_printers = ServiceCatalog::printers(&m_defaultPrinter);
        m_printersAge.start();
    }
    *fallback = m_defaultPrinter;
    return m_printers;
}

void PrintService::send(quint64 id, const QString& text) {
    auto it = m_clients.find(id);
    // A message for a client that is gone, or that has no socket, is dropped.
    if (it != m_clients.end() && it->second.socket)
        it->second.socket->sendTextMessage(text);
}

void PrintService::drop(quint64 id) {
    auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    if (QWebSocket* socket = it->second.socket) {
        // The socket's later signals no longer reach the service, and deleteLater allows drop to
        // run from inside the socket's own signal.
        socket->disconnect(this);
        socket->deleteLater();
    }
    m_clients.erase(it);
}
