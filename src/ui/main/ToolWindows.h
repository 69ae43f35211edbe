#pragma once

#include "PickService.h"

#include <functional>

class MemDataSet;
class QWidget;

// Opens the address book and the other tool windows for the main window, and answers
// the pick fields of the entry surface.
class ToolWindows : public PickService {
public:
    explicit ToolWindows(QWidget* owner = nullptr) : m_owner(owner) {}

    void ShowSendMan();
    void ShowRcvMan();
    void ShowCodes();
    void ShowBills();
    // True when the user confirmed the options.
    bool ShowSysOption();
    // True when a restore replaced the database; releaseDatabase runs before it does.
    bool ShowSysData(const std::function<void()>& releaseDatabase);
    // The parsed address in `out` (one row, the columns of Links) when confirmed.
    bool GetTaobaoAddr(MemDataSet& out);
    // The rename dialog preset with the name; true and the new name when confirmed.
    bool RenameTemplate(QString& name);

    bool PickSendMan(MemDataSet& out) override;
    bool PickRcvMan(MemDataSet& out) override;
    bool PickRcvMans(MemDataSet& out) override;
    QString SpacePostCode(const QString& code) override;

private:
    bool Pick(const QString& type, bool multiSelect, MemDataSet& out);

    QWidget* m_owner;
};
