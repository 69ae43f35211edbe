// Writes the program's icon as <dir>/<size>x<size>/apps/<name>.png for every hicolor size
// (run by the build for the installed icons).
#include "AppIcon.h"

#include <QDir>
#include <cstdio>

// Only shapes are drawn on images: no window system, no application object needed.
int main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() != 3) {
        std::fputs("usage: corvane-icons DIR NAME\n", stderr);
        return 2;
    }
    for (int size : AppIcon::sizes()) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        if (!QDir().mkpath(folder) ||
            !AppIcon::draw(size).save(folder + QLatin1Char('/') + args[2] + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
