#pragma once

#include "RecordListWindow.h"

class QLineEdit;

// The sender ("S") or receiver ("R") manager: search by name, company or address.
class ContactListWindow : public RecordListWindow {
    Q_OBJECT
public:
    ContactListWindow(const QString& type, QWidget* parent = nullptr);
    // The definition of the managers' and pickers' lists of that type.
    static ListQuery LinkQuery(const QString& type, const QString& orderBy);

    QLineEdit* edtWhere = nullptr;

protected:
    void BuildWhere() override;
};
