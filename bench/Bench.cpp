/*
 * Keeps the process-wide list of figures that every bench file registers into, plus the two
 * helpers they share: a median over repeated runs and a wall-clock timer.
 */
#include "Bench.h"

#include <QElapsedTimer>
#include <algorithm>

namespace Bench {

// A function-local static is built on first use, so figures added from other files' static
// initialisers find it ready whatever order those files initialise in.
std::vector<BenchFigure>& figures() {
    static std::vector<BenchFigure> figures;
    return figures;
}

bool add(const QString& name, const QString& unit, std::function<double()> run) {
    figures().push_back({name, unit, std::move(run)});
    return true;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    // An even count averages the two middle values: {1, 3, 4, 9} gives (3 + 4) / 2 = 3.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double timeMs(const std::function<void()>& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace Bench
