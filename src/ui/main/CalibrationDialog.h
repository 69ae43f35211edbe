#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// "打印机校准": for a printer and a template, the offset (0.1 mm) and scale (0.1 %) the
// printer needs. Prints a calibration sheet, takes what the ruler shows (or the values
// themselves), shows the sheet moving in the preview, and saves.
class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalibrationDialog(int templateId, QWidget* parent = nullptr);

    QComboBox* cmbPrinter = nullptr; // installed printers; any name may be typed
    QComboBox* cmbTemplate = nullptr;
    QDoubleSpinBox* edtDX = nullptr;
    QDoubleSpinBox* edtDY = nullptr;
    QDoubleSpinBox* edtSX = nullptr;
    QDoubleSpinBox* edtSY = nullptr;
    // Where the crosshairs landed on paper, measured with a ruler from the paper's corner.
    QDoubleSpinBox* edtAX = nullptr;
    QDoubleSpinBox* edtAY = nullptr;
    QDoubleSpinBox* edtBX = nullptr;
    QDoubleSpinBox* edtBY = nullptr;
    QCheckBox* ckDirect = nullptr; // 打印时不显示打印对话框
    QLabel* lblPreview = nullptr;

    void LoadStored();
    void ApplyMeasured();
    void PrintSheet();
    void Save();

private:
    int TemplateId() const;
    void UpdatePreview();
};
