#include "AppError.h"
#include "CommandLine.h"
#include "Seam.h"
#include "Startup.h"
#include "TFrmWNPrint.h"
#include "WidgetSeam.h"
#include "ZemUnit.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <unistd.h>
#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    QStringList withoutDataDir = raw;
    const qsizetype dataDir = withoutDataDir.indexOf(QStringLiteral("--data-dir"));
    if (dataDir >= 0)
        withoutDataDir.remove(dataDir, std::min<qsizetype>(2, withoutDataDir.size() - dataDir));
    const bool command = CommandLine::IsCommand(withoutDataDir);
    // Commands need no display: the same widgets are built off screen.
    if (command && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt complains on stderr when the runtime directory is unknown; scripts read stderr.
    if (command && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QDir::temp().filePath(QStringLiteral("runtime-%1").arg(getuid())).toLocal8Bit());
    QApplication app(argc, argv);
    if (command)
        return CommandLine::Run(QApplication::arguments());
    if (raw.contains(QStringLiteral("--help"))) {
        std::fprintf(stdout, "%s", CommandLine::Usage().toUtf8().constData());
        return 0;
    }
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane快递单打印"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    // The platform's own dialogs (files, colours, printing) speak Chinese too.
    QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);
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
