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

    QLineEdit* edtPrintMan = nullptr;
    QButtonGroup* NewDocType = nullptr; // ids 1..4 for "OP1".."OP4"
    QButtonGroup* AfterPrint = nullptr; // ids 1..2
    QCheckBox* ckPrintSave = nullptr;
    QCheckBox* ckSplitJobs = nullptr; // big batches to the printer in jobs of 200
    QCheckBox* ckService = nullptr;   // the print service while the program is open
    QLineEdit* edtToken = nullptr;    // a new access token; empty keeps the one set
};
