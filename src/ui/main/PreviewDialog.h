#pragma once

#include "PrintJobs.h"
#include "ReportPage.h"
#include "ReportRenderer.h"

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;

// The print preview: one page at a time with the form picture under the values, zoom,
// page navigation, print, and export to PDF or images (an export is not a print). Each
// print records its jobs through the recorder, when given, as they leave.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(ReportPage page, PrintJobs::JobRecorder* recorder = nullptr,
                           QWidget* parent = nullptr);

    bool printed() const { return m_printedRecords > 0; }
    // Records sent to the printer, from the first (all, or those of the jobs before a cancel).
    int printedRecords() const { return m_printedRecords; }
    int currentPage() const { return m_current; }
    double zoom() const { return m_zoom; }
    QString statusText() const;

    void showPage(int index);
    void setZoom(double zoom);
    void printPages();
    // Empty file name: asks through the file dialog.
    bool exportPdf(QString fileName = {});
    bool exportImages(QString fileName = {});

private:
    void refresh();
    QAction* addButton(const QString& caption, const QKeySequence& shortcut,
                       const std::function<void()>& run);

    ReportPage m_page;
    PrintJobs::JobRecorder* m_recorder = nullptr; // not owned; outlives the modal window
    int m_current = 0;
    double m_zoom = 1.0;
    int m_printedRecords = 0;
    QList<ReportRenderer::Cut> m_cuts; // on the page shown
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QLabel* m_status = nullptr;
};
