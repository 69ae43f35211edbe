#include "DesignCanvas.h"

#include "Database.h"
#include "EntrySurface.h"
#include "WaybillTemplate.h"

#include <QLabel>

DesignCanvas::DesignCanvas(QWidget* parent) : QWidget(parent) {
    pnlPrint = new QWidget(this);
    EntrySurface::ShowAsPaper(pnlPrint);
    pnlPrint->setObjectName(QStringLiteral("pnlPrint"));
    formPicture = new QLabel(pnlPrint);
    formPicture->setObjectName(QStringLiteral("formPicture"));
    formPicture->setScaledContents(true);
    formPicture->setProperty("tag", 99);
}

DesignCanvas::~DesignCanvas() {
    m_template.reset();
}

void DesignCanvas::LoadTemplate(int templateId) {
    m_template = std::make_unique<WaybillTemplate>(templateId, Database::Instance()->Connection());
    EntrySurface::BuildEntrySurface(*m_template, pnlPrint, this, EntrySurface::Design);
    pnlPrint->move(0, 0);
    formPicture->setGeometry(pnlPrint->rect());
    formPicture->lower();
    ShowPicture();
    resize(pnlPrint->size());
}

void DesignCanvas::ShowPicture() {
    const QImage& picture = m_template->Picture;
    formPicture->setPixmap(QPixmap::fromImage(picture));
    // Without a picture the edge of the paper is all there is to design against.
    formPicture->setFrameShape(picture.isNull() ? QFrame::Box : QFrame::NoFrame);
    formPicture->setStyleSheet(picture.isNull() ? QStringLiteral("color: #a0a0a0") : QString());
}
