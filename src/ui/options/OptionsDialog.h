#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

// "系统参数设置": operator, new-waybill rule, after-print rule and the history setting.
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
};
