#include "AppError.h"
#include "Seam.h"
#include "Startup.h"
#include "TFrmWNPrint.h"
#include "WidgetSeam.h"
#include "ZemUnit.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane快递单打印"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    WidgetSeam seam;
    Seam::Install(&seam);

    QStringList args = QApplication::arguments();
    try {
        Startup::OpenDataStore(&args);
    } catch (const AppError& e) {
        ShowWarning(e.text());
        return 1;
    }
    int rc = 0;
    {
        TFrmWNPrint window;
        window.show();
        rc = QApplication::exec();
    }
    Startup::CloseDataStore();
    Seam::Install(nullptr);
    return rc;
}
