#include "DesignCanvas.h"

#include "EntrySurface.h"
#include "Database.h"
#include "WaybillTemplate.h"

#include <QLabel>

DesignCanvas::DesignCanvas(QWidget* parent) : QWidget(parent)
{
    pnlPrint = new QWidget(this);
    EntrySurface::ShowAsPaper(pnlPrint);
    pnlPrint->setObjectName(QStringLiteral("pnlPrint"));
    formPicture = new QLabel(pnlPrint);
    formPicture->setObjectName(QStringLiteral("formPicture"));
    formPicture->setScaledContents(true);
    formPicture->setProperty("tag", 99);
}

DesignCanvas::~DesignCanvas() { FPFObj.reset(); }

void DesignCanvas::LoadModel(int modelId)
{
    FPFObj = std::make_unique<WaybillTemplate>(modelId, Database::Instance()->Connection());
    formPicture->setPixmap(QPixmap::fromImage(FPFObj->Picture));
    EntrySurface::BuildEntrySurface(*FPFObj, pnlPrint, this, EntrySurface::Design);
    pnlPrint->move(0, 0);
    formPicture->setGeometry(pnlPrint->rect());
    formPicture->lower();
    resize(pnlPrint->size());
}
