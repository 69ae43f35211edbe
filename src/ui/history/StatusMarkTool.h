#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class HistoryWindow;

// "状态标识": marks the history list's current row as sent, signed for or another status.
class StatusMarkTool : public QDialog {
    Q_OBJECT
public:
    explicit StatusMarkTool(HistoryWindow* bills);
    void updateStep();

    QRadioButton* sentButton() const { return m_sent; }
    QRadioButton* signedButton() const { return m_signed; }
    QRadioButton* otherButton() const { return m_other; }
    QLineEdit* statusBox() const { return m_statusEdit; }

private:
    QLineEdit* m_statusEdit = nullptr;
    QRadioButton* m_other = nullptr;
    QRadioButton* m_signed = nullptr;
    QRadioButton* m_sent = nullptr;
    HistoryWindow* m_bills;
};
