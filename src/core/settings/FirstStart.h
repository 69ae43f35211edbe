#pragma once

#include <QList>
#include <QString>

// The assistant of a fresh installation: the default sender, the printers of the sample
// and label templates, receivers from a workbook. Offered from the creation of a new
// database until it is finished or skipped, then never again (config.ini, section
// "option", key "FirstStart": "pending", then "done").
namespace FirstStart {

bool pending();
// Only where it never had its turn: a station that finished or skipped it and then makes
// a new database (a switch to an empty shared one) is not asked again.
void markPending();
void markDone();

struct Sender {
    QString man;
    QString mobile;
    QString tel;
    QString comp;
    QString address;
    bool isEmpty() const;
};
// The default sender of the address book; empty when there is none.
Sender defaultSender();
// Makes it the default sender (the existing default is changed, not doubled). Answers
// why it was refused ("联系人不能为空", ...), empty when saved. Nothing at all filled in
// is not saved and not refused: the user may leave the sender for later.
QString saveSender(const Sender& sender);

// The templates a printer is chosen for: the sample waybill, or the thermal labels.
enum class Kind { Waybill, Label };
struct Target {
    int id = 0;
    QString name;
};
QList<Target> targets(Kind kind);
// That printer for every template of the kind.
void rememberPrinter(Kind kind, const QString& printer);
// The printer already chosen for the kind's first template; empty when none.
QString printerOf(Kind kind);

int receiverCount();

} // namespace FirstStart
