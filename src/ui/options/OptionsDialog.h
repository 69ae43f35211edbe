#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

// "系统参数设置": operator, new-waybill rule, after-print rule, the history setting and the
// print service for web pages.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent = nullptr);
    // Writes the four keys and closes.
    void saveOptions();

    QLineEdit* operatorBox() const { return m_operator; }
    QButtonGroup* newWaybillGroup() const { return m_newWaybill; } // ids 1..4 for "OP1".."OP4"
    QButtonGroup* afterPrintGroup() const { return m_afterPrint; } // ids 1..2
    QCheckBox* saveHistory() const { return m_saveHistory; }
    QCheckBox* splitJobs() const { return m_splitJobs; }   // big batches to the printer in jobs of 200
    QCheckBox* serviceBox() const { return m_serviceBox; } // the print service while the program is open
    QLineEdit* tokenBox() const { return m_token; }        // a new access token; empty keeps the one set
private:
    QButtonGroup* m_afterPrint = nullptr;
    QButtonGroup* m_newWaybill = nullptr;
    QCheckBox* m_saveHistory = nullptr;
    QLineEdit* m_token = nullptr;
    QCheckBox* m_serviceBox = nullptr;
    QCheckBox* m_splitJobs = nullptr;
    QLineEdit* m_operator = nullptr;
};
