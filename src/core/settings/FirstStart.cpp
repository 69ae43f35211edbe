#include "FirstStart.h"

#include "Database.h"
#include "DbTransaction.h"
#include "PrinterMemory.h"
#include "SampleTemplate.h"
#include "Seam.h"
#include "Settings.h"
#include "StockLabels.h"

namespace FirstStart {

namespace {
const QString Config = QStringLiteral("config.ini");
const QString Section = QStringLiteral("option");
const QString Key = QStringLiteral("FirstStart");
} // namespace

bool Pending() {
    return ReadIniStr(Config, Section, Key, QString()) == QLatin1String("pending");
}

void MarkPending() {
    if (ReadIniStr(Config, Section, Key, QString()).isEmpty())
        WriteIniStr(Config, Section, Key, QStringLiteral("pending"));
}

void MarkDone() {
    WriteIniStr(Config, Section, Key, QStringLiteral("done"));
}

bool Sender::IsEmpty() const {
    return (man + mobile + tel + comp + address).trimmed().isEmpty();
}

Sender DefaultSender() {
    QSqlQuery q = Database::Instance()->Query(
        QStringLiteral(
            "select Man, Mobile, Tel, Comp, A from Links where Type=? and IsDefault<>0 order by ID"),
        {QStringLiteral("S")});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

QString SaveSender(const Sender& sender) {
    if (sender.IsEmpty())
        return {};
    const Sender s{sender.man.trimmed(), sender.mobile.trimmed(), sender.tel.trimmed(), sender.comp.trimmed(),
                   sender.address.trimmed()};
    if (s.man.isEmpty())
        return QStringLiteral("联系人不能为空");
    if (s.mobile.isEmpty() && s.tel.isEmpty())
        return QStringLiteral("联系电话不能为空");
    if (s.address.isEmpty())
        return QStringLiteral("地址不能为空");
    DbTransaction tx(Database::Instance()->Connection());
    const QVariant id = Database::Instance()->Scalar(
        QStringLiteral("select ID from Links where Type=? and IsDefault<>0 order by ID"),
        {QStringLiteral("S")});
    if (id.isValid())
        Database::Instance()->Exec(
            QStringLiteral("update Links set Man=?, Mobile=?, Tel=?, Comp=?, A=? where ID=?"),
            {s.man, s.mobile, s.tel, s.comp, s.address, id});
    else
        Database::Instance()->Exec(QStringLiteral("insert into Links (Type, Man, Mobile, Tel, Comp, A, "
                                                  "IsDefault, CrtTime) values (?, ?, ?, ?, ?, ?, 1, ?)"),
                                   {QStringLiteral("S"), s.man, s.mobile, s.tel, s.comp, s.address,
                                    Database::DateTimeText(Seam::Current().Now())});
    tx.Commit();
    return {};
}

QList<Target> Targets(Kind kind) {
    const QStringList names =
        kind == Kind::Waybill ? QStringList{SampleTemplate::Name} : StockLabels::Names();
    QList<Target> targets;
    for (const QString& name : names) {
        const QVariant id = Database::Instance()->Scalar(
            QStringLiteral("select ID from Model where MDName=? order by ID"), {name});
        if (id.isValid())
            targets.append({id.toInt(), name});
    }
    return targets;
}

void RememberPrinter(Kind kind, const QString& printer) {
    if (printer.trimmed().isEmpty())
        return;
    for (const Target& t : Targets(kind))
        PrinterMemory::Remember(t.id, printer.trimmed());
}

QString PrinterOf(Kind kind) {
    const QList<Target> targets = Targets(kind);
    return targets.isEmpty() ? QString() : PrinterMemory::PrinterFor(targets.first().id);
}

int ReceiverCount() {
    return Database::Instance()
        ->Scalar(QStringLiteral("select count(*) from Links where Type=?"), {QStringLiteral("R")})
        .toInt();
}

} // namespace FirstStart
