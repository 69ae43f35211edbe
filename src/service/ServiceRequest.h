#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// One document of a print task: the waybill fields the page gives (resolved to field
// keys), its sender and, when the page has one, its waybill number.
struct TaskDocument {
    QString id;
    QList<std::pair<QString, QString>> fields;
    QString senderName;                              // a saved sender
    QList<std::pair<QString, QString>> senderFields; // or the sender's fields
    QString number;
    QString order; // the marketplace order it ships (订单编号): kept with its history row
};

struct PrintTask {
    QString id;
    QString templateName;
    QString printer; // empty: the system's default printer
    bool preview = false;
    int copies = 1;
    QList<TaskDocument> documents;
};

// A request of a client, checked in full before anything is done for it.
struct ServiceRequest {
    QString cmd;
    QJsonValue requestId;
    QString token;
    PrintTask task; // print
    QString taskId; // getTaskStatus, cancelTask
};

namespace ServiceProtocol {

// The request a text frame holds, or the failed reply to send for it.
std::variant<ServiceRequest, QJsonObject> parse(const QString& frame);

// A reply to that request: status "success", or "failed" with the message.
QJsonObject success(const ServiceRequest& request);
QJsonObject failure(const QString& cmd, const QJsonValue& requestId, const QString& message);
QJsonObject failure(const ServiceRequest& request, const QString& message);
// The text of a frame.
QString text(const QJsonObject& message);

// The field key a page's name stands for (a key of the catalogue or a title the column
// mapping knows); empty when the name is none a waybill prints.
QString fieldKeyOf(const QString& name);

} // namespace ServiceProtocol
