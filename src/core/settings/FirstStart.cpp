#include "FirstStart.h"

#include "Contacts.h"
#include "Database.h"
#include "DbTransaction.h"
#include "MemDataSet.h"
#include "PrinterMemory.h"
#include "SampleTemplate.h"
#include "Seam.h"
#include "Settings.h"
#include "StockLabels.h"
#include "TemplateList.h"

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
    MemDataSet row;
    Contacts::LoadDefaultSender(row);
    if (row.RecordCount() == 0)
        return {};
    row.First();
    return {row.Text(QStringLiteral("Man")), row.Text(QStringLiteral("Mobile")),
            row.Text(QStringLiteral("Tel")), row.Text(QStringLiteral("Comp")), row.Text(QStringLiteral("A"))};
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
    Contacts::SaveDefaultSender(s.man, s.mobile, s.tel, s.comp, s.address);
    tx.Commit();
    return {};
}

QList<Target> Targets(Kind kind) {
    const QStringList names =
        kind == Kind::Waybill ? QStringList{SampleTemplate::Name} : StockLabels::Names();
    QList<Target> targets;
    for (const QString& name : names) {
        if (const int id = TemplateList::IdOf(name); id > 0)
            targets.append({id, name});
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
    return Contacts::Count(QStringLiteral("R"));
}

} // namespace FirstStart
