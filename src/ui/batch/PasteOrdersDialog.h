#pragma once

#include "PastedAddress.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTableWidget;

// "粘贴地址": several orders pasted at once (copied from order pages or a chat), each
// shown as it is read, with what it lacks; "添加" hands them to the receiver list.
class PasteOrdersDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasteOrdersDialog(QWidget* parent = nullptr);

    // The orders read, those without receiver data or running into another left out.
    QList<PastedAddress> orders() const;
    QPlainTextEdit* pastedText() const { return m_pastedText; }
    QTableWidget* grid() const { return m_grid; }

private:
    QPlainTextEdit* m_pastedText = nullptr;
    QTableWidget* m_grid = nullptr;
    void reparse();

    QList<PastedAddress> m_orders;
    QLabel* m_status = nullptr;
};
