#pragma once

#include "Barcode.h"
#include "ReportPage.h"

#include <QImage>
#include <QPageSize>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

// The one painter of report pages: print, preview, PDF and image export all go through it.
// Objects are placed in report pixels scaled to the device's resolution; fonts are set in
// points and come out at the same physical size on every device.
namespace ReportRenderer {

// The paper of the page, exactly its size (never snapped to a nearby standard size, which
// would move every value by the difference).
QPageSize pageSizeOf(const ReportPage& page);

// A value cut on paper: even at the smallest size it does not fit its item (or a barcode
// cannot be drawn in its room).
struct Cut {
    int record = 0;
    QString field; // the field key, or the object's name for fixed texts
};

// Paints the page of one record into the painter's device, whose resolution is dpi.
// Printing leaves out objects that are not printable. Values that had to be cut are added
// to cuts.
// Barcodes for a thermal printer's dots (203 per inch; also used for PDFs and pictures,
// which end up on one), or for the device's own pixels with modules never thinner than
// 0.125 mm (a printer the program prints on).
Barcode::Grid thermalGrid(double dpi);
Barcode::Grid printerGrid(double dpi);

void paintPage(QPainter& painter, const ReportPage& page, int record, double dpi, bool printing,
               QList<Cut>* cuts = nullptr, std::optional<Barcode::Grid> bars = {});

// One record's page as a picture at that resolution (preview, image export). Given cuts,
// the values cut are added to them and outlined in red on the picture, as the preview
// warns of them before anything is printed.
QImage renderImage(const ReportPage& page, int record, double dpi, bool printing, QList<Cut>* cuts = nullptr);

// The values of a page's records that would be cut on paper, found as the printout sets
// them without drawing them (a batch's list tells how many waybills would come out
// incomplete before anything is printed). The page must outlive the measurer.
class Measurer {
public:
    explicit Measurer(const ReportPage& page);
    ~Measurer();
    QList<Cut> cuts(int record);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Progress: pages done so far; answering false cancels.
using Progress = std::function<bool(int done, int total)>;

// Every record's page onto a paged device, one page at a time, so memory does not grow
// with the number of pages. False when cancelled or the device refused a page.
bool paintAll(QPagedPaintDevice& device, const ReportPage& page, bool printing, const Progress& progress = {},
              QList<Cut>* cuts = nullptr, std::optional<Barcode::Grid> bars = {});

// A PDF file with one page per record, the size of the page, as printed. The file
// appears only when complete; false (and no file) when cancelled or not written.
bool writePdf(const ReportPage& page, const QString& fileName, const Progress& progress = {},
              QList<Cut>* cuts = nullptr);
// The one warning a print gives for its cut values (waybills and fields), empty for none.
QString cutWarning(const QList<Cut>& cuts);
// A picture file in the format its name ends with, appearing only when complete.
bool writeImage(const QImage& image, const QString& fileName);

} // namespace ReportRenderer
