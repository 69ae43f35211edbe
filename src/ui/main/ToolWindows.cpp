/*
 * Opens each tool window modally on the owner widget. It also answers the pick requests of the
 * entry surface by copying the chosen rows into the caller's MemDataSet. Each dialog lives on the
 * stack only for its exec call. The pick and paste methods return false and leave the output
 * unassigned when nothing is confirmed.
 */
#include "ToolWindows.h"

#include "AppError.h"
#include "Guarded.h"
#include "PrintCommands.h"
#include "Reprint.h"
#include "WaybillTemplate.h"

#include "ContactListWindow.h"
#include "ContactPicker.h"
#include "HistoryWindow.h"
#include "MaintenanceDialog.h"
#include "NumberPoolWindow.h"
#include "OptionsDialog.h"
#include "PasteAddressDialog.h"
#include "PostcodeDialog.h"
#include "RenameTemplateDialog.h"

void ToolWindows::showSendMan() {
    ContactListWindow window(QStringLiteral("S"), m_owner);
    window.exec();
}

void ToolWindows::showRcvMan() {
    ContactListWindow window(QStringLiteral("R"), m_owner);
    window.exec();
}

void ToolWindows::showCodes() {
    NumberPoolWindow window(m_owner);
    window.exec();
}

void ToolWindows::showBills() {
    HistoryWindow window(m_owner);
    // Reprint requests arrive while the history window is open. Each prepared job is previewed in
    // turn on top of it, with a Counter over that job's bill ids as the recorder.
    QObject::connect(&window, &HistoryWindow::reprintAsked, &window, [&window](const QList<qint64>& ids) {
        Guarded::run([&] {
            // Previewed first, like the main print; each job counted as it leaves.
            for (Reprint::Job& job : Reprint::prepare(ids)) {
                Reprint::Counter counter(job.billIds);
                PrintCommands::preview(job.page, &window, &counter);
            }
        });
    });
    window.exec();
}

bool ToolWindows::showSysOption() {
    OptionsDialog window(m_owner);
    return window.exec() == QDialog::Accepted;
}

bool ToolWindows::showSysData() {
    MaintenanceDialog window(m_owner);
    window.exec();
    // Answers whether a restore happened, not how the dialog was closed.
    return window.restored();
}

bool ToolWindows::renameTemplate(QString& name) {
    return ::renameTemplate(name, m_owner);
}

bool ToolWindows::getTaobaoAddr(MemDataSet& out) {
    PasteAddressDialog window(m_owner);
    if (window.exec() != QDialog::Accepted)
        return false;
    out.assign(window.contact());
    return true;
}

bool ToolWindows::pick(const QString& type, bool multiSelect, MemDataSet& out) {
    ContactPicker picker(type, m_owner);
    picker.setMultiSelect(multiSelect);
    picker.setQueryDef(ContactListWindow::linkQuery(type, QString()));
    picker.exec();
    // A picker closed without a pick returns false in multi-select mode as well.
    if (!picker.picked())
        return false;
    out.assign(picker.picks());
    return true;
}

bool ToolWindows::pickSendMan(MemDataSet& out) {
    return pick(QStringLiteral("S"), false, out);
}

bool ToolWindows::pickRcvMan(MemDataSet& out) {
    return pick(QStringLiteral("R"), false, out);
}

bool ToolWindows::pickRcvMans(MemDataSet& out) {
    return pick(QStringLiteral("R"), true, out);
}

QString ToolWindows::spacePostCode(const QString& code) {
    return ::spacePostCode(code, m_owner);
}
