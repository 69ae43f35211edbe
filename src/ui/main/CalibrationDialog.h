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

    QComboBox* printerBox() const { return m_printer; } // installed printers; any name may be typed
    QComboBox* calibratedTemplateBox() const { return m_template; }
    QDoubleSpinBox* dxBox() const { return m_dx; }
    QDoubleSpinBox* dyBox() const { return m_dy; }
    QDoubleSpinBox* sxBox() const { return m_sx; }
    QDoubleSpinBox* syBox() const { return m_sy; }
    // Where the crosshairs landed on paper, measured with a ruler from the paper's corner.
    QDoubleSpinBox* aXBox() const { return m_ax; }
    QDoubleSpinBox* aYBox() const { return m_ay; }
    QDoubleSpinBox* bXBox() const { return m_bx; }
    QDoubleSpinBox* bYBox() const { return m_by; }
    QCheckBox* directBox() const { return m_direct; } // 打印时不显示打印对话框
    QLabel* previewLabel() const { return m_preview; }

    void loadStored();
    void applyMeasured();
    void printSheet();
    void save();
    // 退出, Escape and closing: unsaved values are saved, dropped or kept as the user answers.
    void reject() override;

private:
    QLabel* m_preview = nullptr;
    QDoubleSpinBox* m_sy = nullptr;
    QDoubleSpinBox* m_sx = nullptr;
    QDoubleSpinBox* m_dy = nullptr;
    QDoubleSpinBox* m_dx = nullptr;
    QDoubleSpinBox* m_by = nullptr;
    QDoubleSpinBox* m_bx = nullptr;
    QDoubleSpinBox* m_ay = nullptr;
    QDoubleSpinBox* m_ax = nullptr;
    QComboBox* m_template = nullptr;
    QComboBox* m_printer = nullptr;
    QCheckBox* m_direct = nullptr;
    int templateId() const;
    void updatePreview();
    // The values as stored for the printer and template chosen, or as last saved.
    QList<double> entered() const;
    QList<double> m_stored;
    // The calibration in the boxes.
    Calibration shown() const;
    // What the last sheet printed here went out with.
    std::optional<Calibration> m_printedWith;
};
