#pragma once

#include "FirstStart.h"

#include <QWizard>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "首次使用向导": the default sender, the printers of the sample and label templates
// (with a calibration page), receivers from a workbook. Every page may be left as it is;
// 跳过 ends it at once. Finished or skipped, it is not offered again.
class FirstStartWizard : public QWizard {
    Q_OBJECT
public:
    explicit FirstStartWizard(QWidget* parent = nullptr);

    QLineEdit* edtMan = nullptr;
    QLineEdit* edtMobile = nullptr;
    QLineEdit* edtTel = nullptr;
    QLineEdit* edtComp = nullptr;
    QLineEdit* edtA = nullptr;
    QComboBox* cmbWaybillPrinter = nullptr;
    QComboBox* cmbLabelPrinter = nullptr;
    QPushButton* btnWaybillSheet = nullptr; // 打印校准页
    QPushButton* btnLabelSheet = nullptr;
    QPushButton* btnWaybillCalibrate = nullptr; // 校准…
    QPushButton* btnLabelCalibrate = nullptr;
    QPushButton* btnImport = nullptr; // 从 Excel 导入收件人…
    QLabel* lblReceivers = nullptr;

    enum Page { SenderStep, PrinterStep, ReceiverStep, FinishStep };

    // What a page holds is saved when the user goes on from it.
    bool validateCurrentPage() override;
    void done(int result) override;

private:
    QWizardPage* SenderPage();
    QWizardPage* PrinterPage();
    QWizardPage* ReceiverPage();
    QWizardPage* FinishPage();
    QComboBox* PrinterBox(FirstStart::Kind kind);
    void PrintSheet(FirstStart::Kind kind);
    void Calibrate(FirstStart::Kind kind);
    void ImportReceivers();
    void ShowReceiverCount();
    // The printer typed or chosen for the kind.
    QString ChosenPrinter(FirstStart::Kind kind) const;
};
