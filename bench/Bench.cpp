#include "Bench.h"

#include <QElapsedTimer>
#include <algorithm>

namespace Bench {

std::vector<BenchFigure>& Figures() {
    static std::vector<BenchFigure> figures;
    return figures;
}

bool Register(const QString& name, const QString& unit, std::function<double()> run) {
    Figures().push_back({name, unit, std::move(run)});
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double TimeMs(const std::function<void()>& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace Bench
