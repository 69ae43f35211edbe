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

    void showSendMan();
    void showRcvMan();
    void showCodes();
    void showBills();
    // True when the user confirmed the options.
    bool showSysOption();
    // True when a restore replaced the database.
    bool showSysData();
    // The parsed address in `out` (one row, the columns of Links) when confirmed.
    bool getTaobaoAddr(MemDataSet& out);
    // The rename dialog preset with the name; true and the new name when confirmed.
    bool renameTemplate(QString& name);

    bool pickSendMan(MemDataSet& out) override;
    bool pickRcvMan(MemDataSet& out) override;
    bool pickRcvMans(MemDataSet& out) override;
    QString spacePostCode(const QString& code) override;

private:
    bool pick(const QString& type, bool multiSelect, MemDataSet& out);

    QWidget* m_owner;
};
