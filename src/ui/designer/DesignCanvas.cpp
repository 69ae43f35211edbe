#include "DesignCanvas.h"

#include "Database.h"
#include "EntrySurface.h"
#include "WaybillTemplate.h"

#include <QLabel>

DesignCanvas::DesignCanvas(QWidget* parent) : QWidget(parent) {
    m_form = new QWidget(this);
    EntrySurface::showAsPaper(m_form);
    m_form->setObjectName(QStringLiteral("form"));
    m_formPicture = new QLabel(m_form);
    m_formPicture->setObjectName(QStringLiteral("formPicture"));
    m_formPicture->setScaledContents(true);
    m_formPicture->setProperty("tag", 99);
}

DesignCanvas::~DesignCanvas() {
    m_template.reset();
}

void DesignCanvas::loadTemplate(int templateId) {
    m_template = std::make_unique<WaybillTemplate>(templateId, Database::instance()->connection());
    EntrySurface::buildEntrySurface(*m_template, m_form, this, EntrySurface::Design);
    m_form->move(0, 0);
    m_formPicture->setGeometry(m_form->rect());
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
