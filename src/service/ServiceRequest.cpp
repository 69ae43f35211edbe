/*
 * Turns one text frame of a client into a ServiceRequest, checking all of it before anything is
 * done, or into the failed reply to send back. The helpers in the anonymous namespace throw
 * Refusal on the first problem; only parse catches it and turns its message into a failure reply
 * that carries cmd and requestID once they are known. Page field names are resolved to field keys
 * through the column mapping and the field catalogue, and any name that is not a waybill field
 * refuses the whole request. success, failure and text build the reply objects and their compact
 * JSON frames.
 */
#include "ServiceRequest.h"

#include "ColumnMapping.h"
#include "FieldCatalog.h"
#include "ServiceLimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace ServiceProtocol {

namespace {

// The accepted commands; any other cmd is answered with an unknown-command failure before the rest
// of the message is read.
const QStringList& commands() {
    static const QStringList commands{QStringLiteral("getPrinters"), QStringLiteral("getTemplates"),
                                      QStringLiteral("print"), QStringLiteral("getTaskStatus"),
                                      QStringLiteral("cancelTask")};
    return commands;
}

// What was wrong with a request: the message of its failed reply.
struct Refusal {
    // Thrown by the helpers below and caught only in parse.
    QString message;
};

// Text of a JSON string or number (pages send IDs and phone numbers either way); null and
// absent are empty; anything else is refused.
QString textOf(const QJsonValue& value, const QString& what) {
    // Numbers take two paths: whole values under 1e15 print as integers, so 13800000000 gives
    // "13800000000"; others use 15 significant digits, so 2.5 gives "2.5" and 1e16 gives "1e+16".
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers as integers ("13800000000", not "1.38e+10").
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    // Booleans, arrays and objects fall through to the refusal.
    if (value.isNull() || value.isUndefined())
        return {};
    throw Refusal{QStringLiteral("%1 应是文字或数字").arg(what)};
}

QString limitedText(const QJsonValue& value, const QString& what) {
    QString text = textOf(value, what);
    // The limit counts QString units, not bytes.
    if (text.size() > ServiceLimits::ValueChars)
        throw Refusal{QStringLiteral("%1 超过 %2 个字符").arg(what).arg(ServiceLimits::ValueChars)};
    return text;
}

// The sender's field for a name: its own key (S_Man), an address-book column (Man), or a
// receiver's title or key taken for the sender's side (姓名, R_Man).
QString senderKeyOf(const QString& name) {
    // Tried in order: the name with "S_" in front (Man gives S_Man) as a non-system catalogue
    // entry, then the name's own key if it is a sender key, then a receiver key with its prefix
    // swapped to S_. Empty makes the caller refuse the name.
    if (const FieldCatalog::Entry* e = FieldCatalog::find(QStringLiteral("S_") + name); e && !e->system)
        return e->key;
    const QString key = fieldKeyOf(name);
    if (key.startsWith(QLatin1String("S_"), Qt::CaseInsensitive))
        return key;
    if (key.startsWith(QLatin1String("R_"), Qt::CaseInsensitive))
        if (const FieldCatalog::Entry* e = FieldCatalog::find(QStringLiteral("S_") + key.mid(2)))
            return e->key;
    return {};
}

QList<std::pair<QString, QString>> fields(const QJsonValue& value, const QString& where, bool sender,
                                          QString* order = nullptr) {
    // An absent or null object means the document gives no fields of that kind.
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isObject())
        throw Refusal{QStringLiteral("%1应是一个对象（字段名：值）").arg(where)};
    const QJsonObject object = value.toObject();
    // The count is checked before any value is converted.
    if (object.size() > ServiceLimits::FieldsPerDocument)
        throw Refusal{QStringLiteral("%1超过 %2 个字段").arg(where).arg(ServiceLimits::FieldsPerDocument)};
    QList<std::pair<QString, QString>> fields;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Only the document's own fields are passed an order pointer: a name the column mapping
        // reads as the order number goes into the order, trimmed, and not into the fields.
        if (order && ColumnMapping::keyOfTitle(it.key()) == ColumnMapping::OrderNo) {
            *order = limitedText(it.value(), QStringLiteral("%1的“%2”").arg(where, it.key())).trimmed();
            continue;
        }
        const QString key = sender ? senderKeyOf(it.key()) : fieldKeyOf(it.key());
        if (key.isEmpty())
            throw Refusal{QStringLiteral("%1的“%2”不是快递单上的字段").arg(where, it.key())};
        // The pairs follow QJsonObject's iteration order, which is sorted by key, not the order
        // the page wrote them in.
        fields.append({key, limitedText(it.value(), QStringLiteral("%1的“%2”").arg(where, it.key()))});
    }
    return fields;
}

TaskDocument document(const QJsonValue& value, int index, QSet<QString>& ids) {
    // Messages count documents from 1.
    const QString where = QStringLiteral("第 %1 个文档").arg(index + 1);
    if (!value.isObject())
        throw Refusal{QStringLiteral("%1应是一个对象").arg(where)};
    const QJsonObject o = value.toObject();
    TaskDocument d;
    d.id = limitedText(o.value(QLatin1String("documentID")), where + QStringLiteral("的 documentID"));
    if (d.id.isEmpty())
        throw Refusal{where + QStringLiteral("缺少 documentID")};
    // The set is shared across all documents of one task, so a repeated documentID refuses the
    // whole task.
    if (ids.contains(d.id))
        throw Refusal{QStringLiteral("documentID“%1”在任务中出现了两次").arg(d.id)};
    ids.insert(d.id);
    const QString named = QStringLiteral("文档“%1”").arg(d.id);
    d.fields = fields(o.value(QLatin1String("fields")), named, false, &d.order);
    const QJsonValue sender = o.value(QLatin1String("sender"));
    // A string names a saved sender; anything else is read as a field object, so null gives
    // neither a name nor fields.
    if (sender.isString())
        d.senderName = limitedText(sender, named + QStringLiteral("的 sender"));
    else
        d.senderFields = fields(sender, named + QStringLiteral("的 sender "), true);
    // An empty number means none was given; TaskPrinter draws one from the pool.
    d.number = limitedText(o.value(QLatin1String("number")), named + QStringLiteral("的 number")).trimmed();
    return d;
}

PrintTask task(const QJsonValue& value) {
    if (!value.isObject())
        throw Refusal{QStringLiteral("print 需要 task 对象")};
    const QJsonObject o = value.toObject();
    PrintTask t;
    t.id = limitedText(o.value(QLatin1String("taskID")), QStringLiteral("taskID"));
    if (t.id.isEmpty())
        throw Refusal{QStringLiteral("task 缺少 taskID")};
    t.templateName = limitedText(o.value(QLatin1String("template")), QStringLiteral("template"));
    // The template name must have non-blank text but is stored as sent, untrimmed.
    if (t.templateName.trimmed().isEmpty())
        throw Refusal{QStringLiteral("task 缺少 template（模板名称）")};
    t.printer = limitedText(o.value(QLatin1String("printer")), QStringLiteral("printer"));
    const QJsonValue preview = o.value(QLatin1String("preview"));
    // Absent, null, false and "pdf" are accepted; true or any other value is refused.
    if (!preview.isUndefined() && !preview.isNull() && preview != QJsonValue(false)) {
        if (preview != QJsonValue(QStringLiteral("pdf")))
            throw Refusal{QStringLiteral("preview 只能是 \"pdf\"")};
        t.preview = true;
    }
    const QJsonValue copies = o.value(QLatin1String("copies"));
    if (!copies.isUndefined() && !copies.isNull()) {
        const double n = copies.toDouble(-1);
        // The checks refuse 0, 2.5, 100 and any non-number, such as the string "3".
        if (!copies.isDouble() || n != std::floor(n) || n < 1 || n > ServiceLimits::Copies)
            throw Refusal{QStringLiteral("copies 应是 1 到 %1 之间的整数").arg(ServiceLimits::Copies)};
        t.copies = int(n);
    }
    const QJsonValue documents = o.value(QLatin1String("documents"));
    // A missing documents member, a non-array and an empty array are all refused.
    if (!documents.isArray() || documents.toArray().isEmpty())
        throw Refusal{QStringLiteral("task 需要至少一个文档（documents）")};
    const QJsonArray list = documents.toArray();
    if (list.size() > ServiceLimits::Documents)
        throw Refusal{QStringLiteral("一个任务最多 %1 个文档，此任务有 %2 个")
                          .arg(ServiceLimits::Documents)
                          .arg(list.size())};
    QSet<QString> ids;
    for (int i = 0; i < list.size(); ++i)
        t.documents.append(document(list[i], i, ids));
    return t;
}

} // namespace

QString fieldKeyOf(const QString& name) {
    const QString key = ColumnMapping::keyOfTitle(name);
    // A title the column mapping does not know gives an empty key and no catalogue lookup; system
    // entries are hidden from pages.
    const FieldCatalog::Entry* e = key.isEmpty() ? nullptr : FieldCatalog::find(key);
    return e && !e->system ? e->key : QString();
}

std::variant<ServiceRequest, QJsonObject> parse(const QString& frame) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(frame.toUtf8(), &error);
    // The reply names the character offset the JSON parser reported.
    if (error.error != QJsonParseError::NoError)
        return failure(QString(), QJsonValue(),
                       QStringLiteral("消息不是有效的 JSON（第 %1 个字符处有误）").arg(error.offset));
    if (!doc.isObject())
        return failure(QString(), QJsonValue(), QStringLiteral("消息应是一个 JSON 对象"));
    const QJsonObject o = doc.object();
    ServiceRequest r;
    const QJsonValue cmd = o.value(QLatin1String("cmd"));
    // A non-string cmd becomes empty. The cap of 64 characters bounds what is echoed back in every
    // reply.
    r.cmd = cmd.isString() ? cmd.toString().left(64) : QString();
    r.requestId = o.value(QLatin1String("requestID"));
    // Until requestID is known to be a string or number, failures carry a null requestID rather
    // than the value sent.
    if (!r.requestId.isString() && !r.requestId.isDouble())
        return failure(r.cmd, QJsonValue(), QStringLiteral("缺少 requestID（文字或数字）"));
    if (r.requestId.isString() && r.requestId.toString().size() > 200)
        return failure(r.cmd, QJsonValue(), QStringLiteral("requestID 太长"));
    // From here on every failure echoes the request's cmd and requestID, so the page can match the
    // reply.
    if (r.cmd.isEmpty())
        return failure(r, QStringLiteral("缺少 cmd"));
    if (!commands().contains(r.cmd))
        return failure(r, QStringLiteral("未知的命令：%1").arg(r.cmd));
    try {
        // The token may be a string or number; it is read here and not compared.
        r.token = textOf(o.value(QLatin1String("token")), QStringLiteral("token"));
        if (r.cmd == QLatin1String("print"))
            r.task = task(o.value(QLatin1String("task")));
        else if (r.cmd == QLatin1String("getTaskStatus") || r.cmd == QLatin1String("cancelTask")) {
            r.taskId = limitedText(o.value(QLatin1String("taskID")), QStringLiteral("taskID"));
            if (r.taskId.isEmpty())
                throw Refusal{QStringLiteral("缺少 taskID")};
        }
    } catch (const Refusal& refusal) {
        return failure(r, refusal.message);
    }
    return r;
}

QJsonObject success(const ServiceRequest& request) {
    return {{QStringLiteral("cmd"), request.cmd},
            {QStringLiteral("requestID"), request.requestId},
            {QStringLiteral("status"), QStringLiteral("success")}};
}

QJsonObject failure(const QString& cmd, const QJsonValue& requestId, const QString& message) {
    return {{QStringLiteral("cmd"), cmd},
            {QStringLiteral("requestID"), requestId},
            {QStringLiteral("status"), QStringLiteral("failed")},
            {QStringLiteral("msg"), message}};
}

QJsonObject failure(const ServiceRequest& request, const QString& message) {
    return failure(request.cmd, request.requestId, message);
}

QString text(const QJsonObject& message) {
    // One compact JSON object per frame, encoded as UTF-8.
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

} // namespace ServiceProtocol
