#include "Bench.h"

#include <QApplication>
#include <cstdio>

// corvane-bench [NAME...]: runs the named figures (all by default) and prints one line
// per figure, "NAME: VALUE UNIT".
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList wanted = QApplication::arguments().mid(1);
    int status = 0;
    for (const BenchFigure& figure : Bench::Figures()) {
        if (!wanted.isEmpty() && !wanted.removeAll(figure.name))
            continue;
        const double value = figure.run();
        std::printf("%s: %.2f %s\n", qPrintable(figure.name), value, qPrintable(figure.unit));
        std::fflush(stdout);
    }
    for (const QString& unknown : std::as_const(wanted)) {
        std::fprintf(stderr, "unknown figure: %s\n", qPrintable(unknown));
        status = 2;
    }
    return status;
}
