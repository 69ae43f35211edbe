#include "Bench.h"
#include "ChildProcess.h"

#include <QApplication>
#include <cstdio>
#include <string_view>

// corvane-bench [NAME...]: runs the named figures (all by default) and prints one line
// per figure, "NAME: VALUE UNIT".
int main(int argc, char* argv[]) {
    // The small process that measures another one: before anything else is loaded.
    if (argc > 1 && std::string_view(argv[1]) == "--measure")
        return ChildProcess::measureMain(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (QApplication::arguments().value(1) == QLatin1String("--child-batch"))
        return Bench::runChildBatch(QApplication::arguments().value(2).toInt());
    const QStringList wanted = QApplication::arguments().mid(1);
    QStringList unknown = wanted;
    int status = 0;
    for (const BenchFigure& figure : Bench::figures()) {
        unknown.removeAll(figure.name);
        if (!wanted.isEmpty() && !wanted.contains(figure.name))
            continue;
        const double value = figure.run();
        std::printf("%s: %.2f %s\n", qPrintable(figure.name), value, qPrintable(figure.unit));
        std::fflush(stdout);
    }
    for (const QString& name : std::as_const(unknown)) {
        std::fprintf(stderr, "unknown figure: %s\n", qPrintable(name));
        status = 2;
    }
    return status;
}
