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

    QLineEdit* nameBox() const { return m_person; }
    QLineEdit* mobileBox() const { return m_mobile; }
    QLineEdit* phoneBox() const { return m_phone; }
    QLineEdit* companyBox() const { return m_company; }
    QLineEdit* addressBox() const { return m_address; }
    QComboBox* waybillPrinterBox() const { return m_waybillPrinter; }
    QComboBox* labelPrinterBox() const { return m_labelPrinter; }
    QPushButton* waybillSheetButton() const { return m_waybillSheet; } // 打印校准页
    QPushButton* labelSheetButton() const { return m_labelSheet; }
    QPushButton* waybillCalibrateButton() const { return m_waybillCalibrate; } // 校准…
    QPushButton* labelCalibrateButton() const { return m_labelCalibrate; }
    QPushButton* importButton() const { return m_importButton; } // 从 Excel 导入收件人…
    QLabel* receiversLabel() const { return m_receivers; }

    enum Page { SenderStep, PrinterStep, ReceiverStep, FinishStep };

    // What a page holds is saved when the user goes on from it.
    bool validateCurrentPage() override;
    void done(int result) override;

private:
    QLabel* m_receivers = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_person = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_address = nullptr;
    QComboBox* m_waybillPrinter = nullptr;
    QComboBox* m_labelPrinter = nullptr;
    QPushButton* m_waybillSheet = nullptr;
    QPushButton* m_waybillCalibrate = nullptr;
    QPushButton* m_labelSheet = nullptr;
    QPushButton* m_labelCalibrate = nullptr;
    QPushButton* m_importButton = nullptr;
    QWizardPage* senderPage();
    QWizardPage* printerPage();
    QWizardPage* receiverPage();
    QWizardPage* finishPage();
    QComboBox* printerBox(FirstStart::Kind kind);
    void printSheet(FirstStart::Kind kind);
    void calibrate(FirstStart::Kind kind);
    void importReceivers();
    void showReceiverCount();
    // The printer typed or chosen for the kind.
    QString chosenPrinter(FirstStart::Kind kind) const;
};
