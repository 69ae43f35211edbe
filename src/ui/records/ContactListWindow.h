#pragma once

#include "RecordListWindow.h"

class QLineEdit;

// The sender ("S") or receiver ("R") manager: search by name, company or address.
class ContactListWindow : public RecordListWindow {
    Q_OBJECT
public:
    ContactListWindow(const QString& type, QWidget* parent = nullptr);
    // The definition of the managers' and pickers' lists of that type.
    static ListQuery linkQuery(const QString& type, const QString& orderBy);

    QLineEdit* searchBox() const { return m_search; }

protected:
    void buildWhere() override;

private:
    QLineEdit* m_search = nullptr;
};
