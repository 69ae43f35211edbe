/*
 * Hosts one waybill template for editing. The constructor makes the paper's form panel and picture
 * label and a design-mode EntryView over the form. loadTemplate swaps in a template read from the
 * database, puts the picture under the items and sizes the canvas to the form.
 */
#include "DesignCanvas.h"

#include "Database.h"
#include "EntrySurface.h"
#include "EntryView.h"
#include "WaybillTemplate.h"

#include <QLabel>

DesignCanvas::DesignCanvas(QWidget* parent) : QWidget(parent) {
    const EntrySurface::Paper paper = EntrySurface::newPaper(this);
    m_form = paper.form;
    m_formPicture = paper.picture;
    m_view = new EntryView(m_form, EntryView::Mode::Design, this);
}

DesignCanvas::~DesignCanvas() {
    // The view is detached before the m_template member deletes the template after this body runs.
    m_view->showTemplate(nullptr);
}

void DesignCanvas::loadTemplate(int templateId) {
    // The old template is detached first, because make_unique's assignment deletes it.
    m_view->showTemplate(nullptr);
    m_template = std::make_unique<WaybillTemplate>(templateId, Database::instance()->connection());
    m_view->showTemplate(m_template.get());
    m_form->move(0, 0);
    m_formPicture->setGeometry(m_form->rect());
    // Lowering keeps the picture behind the item widgets.
    m_formPicture->lower();
    showPicture();
    resize(m_form->size());
}

void DesignCanvas::showPicture() {
    const QImage& picture = m_template->picture;
    m_formPicture->setPixmap(QPixmap::fromImage(picture));
    // Without a picture the edge of the paper is all there is to design against.
    m_formPicture->setFrameShape(picture.isNull() ? QFrame::Box : QFrame::NoFrame);
    m_formPicture->setStyleSheet(picture.isNull() ? QStringLiteral("color: #a0a0a0") : QString());
}
