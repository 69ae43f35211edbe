/*
 * Keeps the first-start state in config.ini and carries the assistant's answers into the address
 * book and the printer memory. pending is true only for the exact text "pending", and markPending
 * writes only into an empty key, so "done" never turns back. The sender is trimmed, checked and
 * normalised before one transaction stores it. Printers are remembered per template id, looked up
 * by template name.
 */
#include "FirstStart.h"

#include "Contacts.h"
#include "Database.h"
#include "DbTransaction.h"
#include "Divisions.h"
#include "MemDataSet.h"
#include "PhoneNumbers.h"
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

bool pending() {
    return readIniStr(Config, Section, Key, QString()) == QLatin1String("pending");
}

void markPending() {
    // Any value already there, "done" or another, is left in place.
    if (readIniStr(Config, Section, Key, QString()).isEmpty())
        writeIniStr(Config, Section, Key, QStringLiteral("pending"));
}

void markDone() {
    writeIniStr(Config, Section, Key, QStringLiteral("done"));
}

bool Sender::isEmpty() const {
    // Joined and then trimmed, so fields holding only blanks count as empty.
    return (man + mobile + tel + comp + address).trimmed().isEmpty();
}

Sender defaultSender() {
    MemDataSet row;
    Contacts::loadDefaultSender(row);
    // With no default sender an empty Sender comes back, which isEmpty reports as such.
    if (row.recordCount() == 0)
        return {};
    // Only the first row is read, even when more were loaded.
    row.first();
    return {row.text(QStringLiteral("Man")), row.text(QStringLiteral("Mobile")),
            row.text(QStringLiteral("Tel")), row.text(QStringLiteral("Comp")), row.text(QStringLiteral("A"))};
}

QString saveSender(const Sender& sender) {
    // Tested before trimming, but isEmpty trims the joined text, so all-blank fields also return
    // empty and nothing is stored.
    if (sender.isEmpty())
        return {};
    const Sender s{sender.man.trimmed(), sender.mobile.trimmed(), sender.tel.trimmed(), sender.comp.trimmed(),
                   sender.address.trimmed()};
    // The checks run in this order and only the first missing field is reported; either phone
    // number is enough.
    if (s.man.isEmpty())
        return QStringLiteral("联系人不能为空");
    if (s.mobile.isEmpty() && s.tel.isEmpty())
        return QStringLiteral("联系电话不能为空");
    if (s.address.isEmpty())
        return QStringLiteral("地址不能为空");
    // As every other way into the address book keeps them: phones in one form, the region
    // of the address in its own columns.
    const Divisions::Region region = Divisions::instance().recognise(s.address);
    // When recognition is not certain, province, city and district are stored empty rather than as
    // a guess.
    const bool known = region.certain;
    // If saving throws, commit is never reached.
    DbTransaction tx(Database::instance()->connection());
    Contacts::saveDefaultSender({s.man, PhoneNumbers::normalise(s.mobile), PhoneNumbers::normalise(s.tel),
                                 s.comp, s.address, known ? region.province : QString(),
                                 known ? region.city : QString(), known ? region.district : QString()});
    tx.commit();
    return {};
}

QList<Target> targets(Kind kind) {
    const QStringList names =
        kind == Kind::Waybill ? QStringList{SampleTemplate::Name} : StockLabels::names();
    QList<Target> targets;
    for (const QString& name : names) {
        // Names without a template id above zero are skipped, so the list can be shorter than the
        // names or empty.
        if (const int id = TemplateList::idOf(name); id > 0)
            targets.append({id, name});
    }
    return targets;
}

void rememberPrinter(Kind kind, const QString& printer) {
    // A blank printer name changes nothing; any other is stored trimmed.
    if (printer.trimmed().isEmpty())
        return;
    for (const Target& t : targets(kind))
        PrinterMemory::remember(t.id, printer.trimmed());
}

QString printerOf(Kind kind) {
    const QList<Target> list = targets(kind);
    // Only the first target's printer is read; rememberPrinter gives every target of the kind the
    // same one.
    return list.isEmpty() ? QString() : PrinterMemory::printerFor(list.first().id);
}

int receiverCount() {
    return Contacts::count(QStringLiteral("R"));
}

} // namespace FirstStart
