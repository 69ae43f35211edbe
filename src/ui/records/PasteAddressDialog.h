#pragma once

#include "MemDataSet.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// "淘宝地址解析": a pasted address is split into the contact fields at every
// change of the text; the user corrects the result and confirms.
class PasteAddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasteAddressDialog(QWidget* parent = nullptr);
    void parsePasted();
    // The parsed (and corrected) address is taken.
    void confirm();

    QPlainTextEdit* pastedText() const { return m_pastedText; }
    QLabel* missingLabel() const { return m_missing; } // what the text did not give
    MemDataSet& contact() { return m_contact; }        // the columns of Links, one row
    const MemDataSet& contact() const { return m_contact; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_pastedText = nullptr;
    MemDataSet m_contact;
    QLabel* m_missing = nullptr;
};
