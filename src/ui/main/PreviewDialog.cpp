/*
 * Shows a composed page one record at a time, rendered as an image at screen resolution times the
 * zoom, under a toolbar that prints, exports, zooms and moves between pages. Every page or zoom
 * change goes through showPage or setZoom, which clamp the value and call refresh, so the picture,
 * the list of overflowing items and the status line describe the same page. Printing hands the
 * whole page and the recorder to PrintCommands::printRecords and keeps the highest record count
 * reached. Exports render every page again at 300 dpi and never change that count.
 */
#include "PreviewDialog.h"

#include "AppError.h"
#include "CalibrationDialog.h"
#include "Guarded.h"
#include "Messages.h"
#include "PrintCommands.h"
#include "ReportRenderer.h"
#include "Seam.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Resolution used at zoom 1.0; at zoom 1.25 the page is rendered at 120 dots per inch.
constexpr double ScreenDpi = 96.0;
}

PreviewDialog::PreviewDialog(ReportPage page, PrintJobs::JobRecorder* recorder, QWidget* parent)
    : QDialog(parent), m_page(std::move(page)), m_recorder(recorder) {
    setWindowTitle(QStringLiteral("打印预览"));
    // Application-modal, so no other window of the program takes input while the preview is open.
    setWindowModality(Qt::ApplicationModal);
    resize(1000, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // refresh resizes this label to each rendered image, so the scroll area scrolls once the
    // zoomed page is bigger than the window.
    m_view = new QLabel;
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    m_status = new QLabel(this);
    m_status->setContentsMargins(8, 2, 8, 4);
    layout->addWidget(m_status);

    // The shortcuts work anywhere in the dialog because addButton also adds each action to the
    // dialog itself, not only to the toolbar.
    bar->addAction(
        addButton(QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printPages(); }));
    // Where a test print came out off, the calibration is one click away.
    if (m_page.calibrated && m_page.templateId > 0)
        bar->addAction(addButton(QStringLiteral("打印机校准"), {}, [this] {
            // The calibration window opens on the template this page was composed from;
            // printRecords loads the calibration again for each print.
            CalibrationDialog window(m_page.templateId, this);
            window.exec();
        }));
    bar->addSeparator();
    bar->addAction(addButton(QStringLiteral("导出PDF"), {}, [this] { exportPdf(); }));
    bar->addAction(addButton(QStringLiteral("导出图片"), {}, [this] { exportImages(); }));
    bar->addSeparator();
    // Each step multiplies or divides by 1.25 and setZoom clamps to 0.25–4.0, so seven steps in
    // from 1.0 reach the limit (1.25^6 ≈ 3.81, and the seventh step is clamped to 4.0).
    bar->addAction(
        addButton(QStringLiteral("放大"), QKeySequence::ZoomIn, [this] { setZoom(m_zoom * 1.25); }));
    bar->addAction(
        addButton(QStringLiteral("缩小"), QKeySequence::ZoomOut, [this] { setZoom(m_zoom / 1.25); }));
    bar->addAction(addButton(QStringLiteral("100%"), {}, [this] { setZoom(1.0); }));
    bar->addSeparator();
    bar->addAction(addButton(QStringLiteral("首页"), Qt::Key_Home, [this] { showPage(0); }));
    // A step before the first page or past the last one is clamped by showPage, so these buttons
    // stay on the ends.
    bar->addAction(addButton(QStringLiteral("上一页"), Qt::Key_PageUp, [this] { showPage(m_current - 1); }));
    bar->addAction(
        addButton(QStringLiteral("下一页"), Qt::Key_PageDown, [this] { showPage(m_current + 1); }));
    bar->addAction(
        addButton(QStringLiteral("末页"), Qt::Key_End, [this] { showPage(m_page.pageCount() - 1); }));
    bar->addSeparator();
    bar->addAction(addButton(QStringLiteral("关闭"), Qt::Key_Escape, [this] { reject(); }));
    refresh();
}

QAction* PreviewDialog::addButton(const QString& caption, const QKeySequence& shortcut,
                                  const std::function<void()>& run) {
    auto* action = new QAction(caption, this);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    Guarded::connect(action, &QAction::triggered, this, run);
    addAction(action);
    return action;
}

QString PreviewDialog::statusText() const {
    // Pages are numbered from one for the reader, so index 0 of 3 pages reads as page 1 of 3. The
    // overflow note is added only when the shown page has cut items.
    QString text = QStringLiteral("第 %1 页 共 %2 页").arg(m_current + 1).arg(m_page.pageCount());
    if (!m_cuts.isEmpty())
        text +=
            QStringLiteral("　本页有 %1 项内容放不下所在的框（红框标出），打印出来不完整").arg(m_cuts.size());
    return text;
}

void PreviewDialog::showPage(int index) {
    // The upper bound is never below 0, so a page with no records clamps to index 0 rather than
    // -1.
    m_current = std::clamp(index, 0, std::max(0, m_page.pageCount() - 1));
    refresh();
}

void PreviewDialog::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    refresh();
}

void PreviewDialog::refresh() {
    // Only the page on screen is rendered, however many records there are.
    m_cuts.clear();
    // m_cuts is refilled with the items of this page that do not fit their boxes, and statusText
    // then counts them.
    const QImage image = ReportRenderer::renderImage(m_page, m_current, ScreenDpi * m_zoom, false, &m_cuts);
    m_view->setPixmap(QPixmap::fromImage(image));
    m_view->resize(image.size());
    m_status->setText(statusText());
}

void PreviewDialog::printPages() {
    // printRecords answers how many records, from the first, went out. Taking the maximum keeps a
    // fuller earlier print from being lowered by a later cancelled one: 5 and then 0 stays 5.
    m_printedRecords = std::max(m_printedRecords, PrintCommands::printRecords(m_page, this, {}, m_recorder));
    // Part of a batch went out: what remains is printed from the main window again.
    if (m_printedRecords > 0 && m_printedRecords < m_page.pageCount())
        reject();
}

bool PreviewDialog::exportPdf(QString fileName) {
    // Without a name, the file dialog is asked through Seam. A cancelled dialog gives an empty
    // name, and the export then returns false without writing.
    if (fileName.isEmpty())
        fileName =
            Seam::current().saveFileName(QStringLiteral("导出PDF"), QStringLiteral("PDF文件(*.pdf)|*.pdf"),
                                         QStringLiteral("快递单.pdf"), QStringLiteral("pdf"));
    if (fileName.isEmpty())
        return false;
    if (!ReportRenderer::writePdf(m_page, fileName))
        throw AppError(QStringLiteral("无法写入文件 %1").arg(fileName));
    showInfo(QStringLiteral("导出成功"));
    return true;
}

bool PreviewDialog::exportImages(QString fileName) {
    if (fileName.isEmpty())
        fileName = Seam::current().saveFileName(QStringLiteral("导出图片"),
                                                QStringLiteral("PNG图片(*.png)|*.png|JPEG图片(*.jpg)|*.jpg"),
                                                QStringLiteral("快递单.png"), QStringLiteral("png"));
    if (fileName.isEmpty())
        return false;
    // The chosen name is split once, so each numbered file keeps the chosen folder and extension.
    const QFileInfo info(fileName);
    const int pages = m_page.pageCount();
    for (int i = 0; i < pages; ++i) {
        // Several pages: one file each, numbered from 1.
        const QString name =
            pages == 1
                ? fileName
                : info.dir().filePath(
                      QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(i + 1).arg(info.suffix()));
        // Each page is rendered at 300 dpi whatever the zoom. A failed write stops the loop, and
        // the files of the earlier pages stay written.
        if (!ReportRenderer::writeImage(ReportRenderer::renderImage(m_page, i, 300, true), name))
            throw AppError(QStringLiteral("无法写入文件 %1").arg(name));
    }
    showInfo(QStringLiteral("导出成功"));
    return true;
}
