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

    void actSaveAddExecute();

    QLineEdit* edtMan = nullptr;
    QCheckBox* ckDefault = nullptr;
    QLineEdit* edtMobile = nullptr;
    QLineEdit* edtTel = nullptr;
    FieldEdit* edtA = nullptr;

private:
    // The checks before a contact is written; refuses with a message and the focus on
    // the field to fill.
    void QMainBeforePost(MemDataSet& ds);
    [[noreturn]] void Refuse(bool warning, const QString& text, QWidget* focus);
    void BindFields() override;

    QString m_type;
};
