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

void ToolWindows::ShowSendMan() {
    ContactListWindow window(QStringLiteral("S"), m_owner);
    window.exec();
}

void ToolWindows::ShowRcvMan() {
    ContactListWindow window(QStringLiteral("R"), m_owner);
    window.exec();
}

void ToolWindows::ShowCodes() {
    NumberPoolWindow window(m_owner);
    window.exec();
}

void ToolWindows::ShowBills() {
    HistoryWindow window(m_owner);
    QObject::connect(&window, &HistoryWindow::reprintAsked, &window, [&window](const QList<qint64>& ids) {
        Guarded::Run([&] {
            // Previewed first, like the main print; each job counted as it leaves.
            for (Reprint::Job& job : Reprint::Prepare(ids)) {
                Reprint::Counter counter(job.billIds);
                PrintCommands::Preview(job.page, &window, &counter);
            }
        });
    });
    window.exec();
}

bool ToolWindows::ShowSysOption() {
    OptionsDialog window(m_owner);
    return window.exec() == QDialog::Accepted;
}

bool ToolWindows::ShowSysData(const std::function<void()>& releaseDatabase) {
    MaintenanceDialog window(releaseDatabase, m_owner);
    window.exec();
    return window.Restored();
}

bool ToolWindows::RenameTemplate(QString& name) {
    return ::RenameTemplate(name, m_owner);
}

bool ToolWindows::GetTaobaoAddr(MemDataSet& out) {
    PasteAddressDialog window(m_owner);
    if (window.exec() != QDialog::Accepted)
        return false;
    out.Assign(window.contact());
    return true;
}

bool ToolWindows::Pick(const QString& type, bool multiSelect, MemDataSet& out) {
    ContactPicker picker(type, m_owner);
    picker.setMultiSelect(multiSelect);
    picker.SetQueryDef(ContactListWindow::LinkQuery(type, QString()));
    picker.exec();
    if (!picker.picked())
        return false;
    out.Assign(picker.picks());
    return true;
}

bool ToolWindows::PickSendMan(MemDataSet& out) {
    return Pick(QStringLiteral("S"), false, out);
}

bool ToolWindows::PickRcvMan(MemDataSet& out) {
    return Pick(QStringLiteral("R"), false, out);
}

bool ToolWindows::PickRcvMans(MemDataSet& out) {
    return Pick(QStringLiteral("R"), true, out);
}

QString ToolWindows::SpacePostCode(const QString& code) {
    return ::SpacePostCode(code, m_owner);
}
