#pragma once

#include "RecordEditDialog.h"

class QCheckBox;
class QLineEdit;
class FieldEdit;

// Edits one contact of the address book. Senders ("S") also carry the default-sender
// mark; at most one sender has it.
class ContactEditDialog : public RecordEditDialog {
    Q_OBJECT
public:
    ContactEditDialog(const QString& type, QWidget* parent = nullptr);

    void saveAndAdd();

    QLineEdit* nameBox() const { return m_person; }
    QCheckBox* defaultBox() const { return m_default; }
    QLineEdit* mobileBox() const { return m_mobile; }
    QLineEdit* phoneBox() const { return m_phone; }
    FieldEdit* addressBox() const { return m_address; }

private:
    QCheckBox* m_default = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_person = nullptr;
    FieldEdit* m_address = nullptr;
    // The checks before a contact is written; refuses with a message and the focus on
    // the field to fill.
    void qMainBeforePost(MemDataSet& ds);
    [[noreturn]] void refuse(bool warning, const QString& text, QWidget* focus);
    void bindFields() override;

    QString m_type;
};
