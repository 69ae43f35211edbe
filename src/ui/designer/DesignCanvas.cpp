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
    Image1 = new QLabel(pnlPrint);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setProperty("tag", 99);
}

DesignCanvas::~DesignCanvas() { FPFObj.reset(); }

void DesignCanvas::LoadModel(int modelId)
{
    FPFObj = std::make_unique<WaybillTemplate>(modelId, Database::Instance()->Connection());
    Image1->setPixmap(QPixmap::fromImage(FPFObj->Picture));
    EntrySurface::BuildEntrySurface(*FPFObj, pnlPrint, this, EntrySurface::Design);
    pnlPrint->move(0, 0);
    Image1->setGeometry(pnlPrint->rect());
    Image1->lower();
    resize(pnlPrint->size());
}
