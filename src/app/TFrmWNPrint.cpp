/*
 * Gives the main window its title and a 1000 by 700 starting size.
 */
#include "TFrmWNPrint.h"

TFrmWNPrint::TFrmWNPrint(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Corvane快递单打印"));
    resize(1000, 700);
}
