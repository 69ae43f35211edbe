#pragma once

#include "Calibration.h"

#include <optional>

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
    // 退出, Escape and closing: unsaved values are saved, dropped or kept as the user answers.
    void reject() override;

private:
    int TemplateId() const;
    void UpdatePreview();
    // The values as stored for the printer and template chosen, or as last saved.
    QList<double> Entered() const;
    QList<double> m_stored;
    // The calibration in the boxes.
    Calibration Shown() const;
    // What the last sheet printed here went out with.
    std::optional<Calibration> m_printedWith;
};
