#include "AppIcon.h"
#include "CommandLine.h"
#include "MainWindow.h"
#include "Seam.h"
#include "Startup.h"
#include "WidgetSeam.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // A file size limit must make a write fail (and be reported), not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const QStringList withoutDataDir = Startup::withoutGlobalOptions(raw);
    // Names the per-user data directory the same for commands and the desktop.
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    // Told before any window system is touched: help and mistakes need no display.
    switch (CommandLine::classify(withoutDataDir)) {
    case CommandLine::Mode::Help:
        std::fputs(CommandLine::usage().toUtf8().constData(), stdout);
        return CommandLine::Done;
    case CommandLine::Mode::Unknown:
        std::fprintf(stderr, "错误：未知的命令或选项：%s\n%s", withoutDataDir.value(1).toUtf8().constData(),
                     CommandLine::usage().toUtf8().constData());
        return CommandLine::BadUsage;
    case CommandLine::Mode::Command:
        // Commands need no display: the same widgets are built off screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt complains on stderr when the runtime directory is unknown; scripts read stderr.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            qputenv("XDG_RUNTIME_DIR",
                    QDir::temp().filePath(QStringLiteral("runtime-%1").arg(getuid())).toLocal8Bit());
        {
            QApplication app(argc, argv);
            Startup::installConsoleMessages();
            return CommandLine::run(QApplication::arguments());
        }
    case CommandLine::Mode::Desktop:
        break;
    }
    Startup::prepareChineseLocale();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(AppIcon::icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));
    Startup::installChineseUi();
    WidgetSeam seam;
    Seam::install(&seam);

    if (!Startup::openDesktopStore(QApplication::arguments()))
        return 1;
    int rc = 0;
    {
        MainWindow window;
        window.show();
        QTimer::singleShot(0, &window, &MainWindow::afterShown);
        rc = QApplication::exec();
    }
    Startup::closeDataStore();
    Seam::install(nullptr);
    return rc;
}
