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
    void UpdateStep();

    QRadioButton* rbSent = nullptr;
    QRadioButton* rbSigned = nullptr;
    QRadioButton* rbOther = nullptr;
    QLineEdit* statusEdit = nullptr;

private:
    HistoryWindow* m_bills;
};
