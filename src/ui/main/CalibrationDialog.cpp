/*
 * Edits the calibration of one printer and template: offsets dx and dy in millimetres and scales
 * sx and sy in percent, with a preview that redraws the calibration sheet whenever a value
 * changes. loadStored fills the boxes from storage and puts the measurement boxes where the
 * crosses are designed to land; printSheet prints the sheet with the shown values and remembers
 * them; applyMeasured turns ruler readings into new values based on those; save writes them with
 * the direct-print choice. m_stored keeps the last loaded or saved values, so reject can tell when
 * there are unsaved changes.
 */
#include "CalibrationDialog.h"

#include "AppError.h"
#include "Calibration.h"
#include "CalibrationSheet.h"
#include "Database.h"
#include "Guarded.h"
#include "Messages.h"
#include "PrintCommands.h"
#include "PrinterMemory.h"
#include "ReportRenderer.h"
#include "TemplateList.h"
#include "WaybillTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Spin boxes for millimetres and percent, one decimal place with steps of 0.1.
QDoubleSpinBox* box(QWidget* parent, double min, double max, double value, const QString& suffix) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(min, max);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

} // namespace

CalibrationDialog::CalibrationDialog(int firstTemplateId, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("打印机校准"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);
    auto* choose = new QGridLayout;
    m_printer = new QComboBox(this);
    m_printer->setEditable(true); // a printer of another station, or one that is offline
    m_printer->addItems(QPrinterInfo::availablePrinterNames());
    // Printers that only appear in stored calibrations are added, so their values can still be
    // chosen and edited.
    for (const QString& known : Calibration::knownPrinters(Database::instance()->connection()))
        if (m_printer->findText(known) < 0)
            m_printer->addItem(known);
    m_template = new QComboBox(this);
    for (const TemplateList::Entry& t : TemplateList::all())
        m_template->addItem(t.name, t.id);
    // findData gives -1 for an unknown id, and std::max turns that into the first template.
    m_template->setCurrentIndex(std::max(0, m_template->findData(firstTemplateId)));
    // The printer remembered for this template replaces the combo's text before the first
    // loadStored, so the first load uses that printer.
    if (const QString remembered = PrinterMemory::printerFor(templateId()); !remembered.isEmpty())
        m_printer->setCurrentText(remembered);
    choose->addWidget(new QLabel(QStringLiteral("打印机"), this), 0, 0);
    choose->addWidget(m_printer, 0, 1);
    choose->addWidget(new QLabel(QStringLiteral("模板"), this), 1, 0);
    choose->addWidget(m_template, 1, 1);
    left->addLayout(choose);

    auto* measured = new QGroupBox(
        QStringLiteral("第一步：打印校准页，用尺子量出十字 A、B 的中心离纸张左上角的距离"), this);
    auto* mgrid = new QGridLayout(measured);
    // These start at 0 and are set by loadStored to the designed cross positions.
    m_ax = box(measured, 0, 1000, 0, QStringLiteral(" 毫米"));
    m_ay = box(measured, 0, 1000, 0, QStringLiteral(" 毫米"));
    m_bx = box(measured, 0, 1000, 0, QStringLiteral(" 毫米"));
    m_by = box(measured, 0, 1000, 0, QStringLiteral(" 毫米"));
    auto* print = new QPushButton(QStringLiteral("打印校准页"), measured);
    mgrid->addWidget(print, 0, 0, 1, 4);
    mgrid->addWidget(new QLabel(QStringLiteral("十字 A 实测 横"), measured), 1, 0);
    mgrid->addWidget(m_ax, 1, 1);
    mgrid->addWidget(new QLabel(QStringLiteral("竖"), measured), 1, 2);
    mgrid->addWidget(m_ay, 1, 3);
    mgrid->addWidget(new QLabel(QStringLiteral("十字 B 实测 横"), measured), 2, 0);
    mgrid->addWidget(m_bx, 2, 1);
    mgrid->addWidget(new QLabel(QStringLiteral("竖"), measured), 2, 2);
    mgrid->addWidget(m_by, 2, 3);
    auto* compute = new QPushButton(QStringLiteral("按实测计算"), measured);
    mgrid->addWidget(compute, 3, 0, 1, 4);
    left->addWidget(measured);

    auto* values = new QGroupBox(QStringLiteral("第二步：校准值（也可以直接填写）"), this);
    auto* vgrid = new QGridLayout(values);
    m_dx = box(values, -50, 50, 0, QStringLiteral(" 毫米"));
    m_dy = box(values, -50, 50, 0, QStringLiteral(" 毫米"));
    // Scales are held between 90 and 110 percent.
    m_sx = box(values, 90, 110, 100, QStringLiteral(" %"));
    m_sy = box(values, 90, 110, 100, QStringLiteral(" %"));
    const std::pair<const char*, QDoubleSpinBox*> boxes[] = {
        {"向右偏移", m_dx}, {"向下偏移", m_dy}, {"横向缩放", m_sx}, {"纵向缩放", m_sy}};
    int row = 0;
    for (const auto& [caption, box] : boxes) {
        // Two captions and boxes per grid row: row / 2 picks the grid row and (row % 2) * 2 the
        // label column, so 横向缩放 (row 2) lands at grid row 1, columns 0 and 1.
        vgrid->addWidget(new QLabel(QString::fromUtf8(caption), values), row / 2, (row % 2) * 2);
        vgrid->addWidget(box, row / 2, (row % 2) * 2 + 1);
        // Each value change redraws the preview; loadStored blocks these signals while filling and
        // redraws once.
        connect(box, &QDoubleSpinBox::valueChanged, this, &CalibrationDialog::updatePreview);
        ++row;
    }
    left->addWidget(values);
    m_direct = new QCheckBox(QStringLiteral("打印时不显示打印对话框"), this);
    m_direct->setToolTip(QStringLiteral("勾选后，打印这个模板时直接送到上面选的打印机"));
    left->addWidget(m_direct);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {print, compute, saveButton, exit})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exit);
    left->addLayout(buttons);
    left->addStretch();

    m_preview = new QLabel(this);
    m_preview->setMinimumSize(360, 360);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameStyle(QFrame::Box | QFrame::Plain);
    layout->addWidget(m_preview, 1);

    Guarded::connect(print, &QPushButton::clicked, this, [this] { printSheet(); });
    Guarded::connect(compute, &QPushButton::clicked, this, [this] { applyMeasured(); });
    Guarded::connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // On an editable combo, typing a printer name changes the current text, so each keystroke
    // reloads for that name.
    Guarded::connect(m_printer, &QComboBox::currentTextChanged, this, [this] { loadStored(); });
    Guarded::connect(m_template, &QComboBox::currentIndexChanged, this, [this] { loadStored(); });
    loadStored();
}

int CalibrationDialog::templateId() const {
    return m_template->currentData().toInt();
}

void CalibrationDialog::loadStored() {
    // A sheet printed for the previous printer or template does not describe the new choice, so it
    // is forgotten.
    m_printedWith.reset();
    const Calibration c = Calibration::load(Database::instance()->connection(),
                                            m_printer->currentText().trimmed(), templateId());
    for (auto [box, value] :
         {std::pair{m_dx, c.dxMm}, {m_dy, c.dyMm}, {m_sx, c.sxPercent}, {m_sy, c.syPercent}}) {
        // Blocking avoids four previews during the load.
        const QSignalBlocker block(box);
        box->setValue(value);
    }
    const WaybillTemplate model(templateId(), Database::instance()->connection());
    // The measurement boxes start where the crosses are designed to land on the sheet for this
    // template.
    const QPointF a = CalibrationSheet::crossA();
    const QPointF b = CalibrationSheet::crossB(model);
    m_ax->setValue(a.x());
    m_ay->setValue(a.y());
    m_bx->setValue(b.x());
    m_by->setValue(b.y());
    // Direct printing shows as checked only when the remembered printer for the template is the
    // one chosen here.
    m_direct->setChecked(PrinterMemory::direct(templateId()) &&
                         PrinterMemory::printerFor(templateId()) == m_printer->currentText());
    // The snapshot is taken after loading and before any user edit, which is the baseline reject
    // compares against.
    m_stored = entered();
    updatePreview();
}

void CalibrationDialog::applyMeasured() {
    const WaybillTemplate model(templateId(), Database::instance()->connection());
    // The sheet on paper went out with the values it names: those of the last sheet
    // printed here, or the values shown.
    const Calibration c = Calibration::corrected(
        m_printedWith.value_or(shown()), CalibrationSheet::crossA(), CalibrationSheet::crossB(model),
        {m_ax->value(), m_ay->value()}, {m_bx->value(), m_by->value()});
    // Each setValue fires updatePreview, so the preview redraws once per box.
    m_sx->setValue(c.sxPercent);
    m_sy->setValue(c.syPercent);
    m_dx->setValue(c.dxMm);
    m_dy->setValue(c.dyMm);
}

void CalibrationDialog::updatePreview() {
    try {
        const WaybillTemplate model(templateId(), Database::instance()->connection());
        const ReportPage sheet =
            CalibrationSheet::compose(model, shown(), m_printer->currentText().trimmed());
        const QImage image = ReportRenderer::renderImage(sheet, 0, 60, false);
        // The image is fitted into the label less an 8-pixel margin, keeping its proportions.
        m_preview->setPixmap(QPixmap::fromImage(image).scaled(m_preview->size() - QSize(8, 8),
                                                              Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } catch (const AppError& e) {
        // A failure to build or render the sheet appears as text in the preview instead of a
        // message box.
        m_preview->setText(e.text());
    }
}

void CalibrationDialog::printSheet() {
    const WaybillTemplate model(templateId(), Database::instance()->connection());
    const QString printer = m_printer->currentText().trimmed();
    // The values are remembered only when print reports true, so a cancelled print leaves
    // applyMeasured using what it used before.
    if (PrintCommands::print(CalibrationSheet::compose(model, shown(), printer), this, printer))
        m_printedWith = shown();
}

void CalibrationDialog::save() {
    const QString printer = m_printer->currentText().trimmed();
    // Calibrations are stored under a printer name, so a blank one is refused before anything is
    // written.
    if (printer.isEmpty())
        throw AppError(QStringLiteral("请选择或填写打印机名称"));
    Calibration::save(Database::instance()->connection(), printer, templateId(),
                      {m_dx->value(), m_dy->value(), m_sx->value(), m_sy->value()});
    // The direct flag is stored per template, and the printer is remembered for it only when
    // direct printing is on.
    PrinterMemory::setDirect(templateId(), m_direct->isChecked());
    if (m_direct->isChecked())
        PrinterMemory::remember(templateId(), printer);
    // The saved values become the new baseline, so closing afterwards does not ask again.
    m_stored = entered();
    showInfo(QStringLiteral("保存成功"));
}

Calibration CalibrationDialog::shown() const {
    return {m_dx->value(), m_dy->value(), m_sx->value(), m_sy->value()};
}

QList<double> CalibrationDialog::entered() const {
    // The direct checkbox counts as a fifth value, 1 or 0, so toggling it alone is an unsaved
    // change.
    return {m_dx->value(), m_dy->value(), m_sx->value(), m_sy->value(), m_direct->isChecked() ? 1.0 : 0.0};
}

void CalibrationDialog::reject() {
    // Cancel keeps the dialog open; Yes saves and closes unless saving fails; No closes without
    // saving.
    if (entered() != m_stored) {
        switch (askSaveChanges()) {
        case Seam::Choice::Cancel:
            return;
        case Seam::Choice::Yes:
            if (!Guarded::run([this] { save(); }))
                return;
            break;
        case Seam::Choice::No:
            break;
        }
    }
    QDialog::reject();
}
