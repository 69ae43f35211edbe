#pragma once

#include <QString>
#include <functional>
#include <vector>

// One figure of corvane-bench: runs on data it makes itself and answers a value.
struct BenchFigure {
    QString name;
    QString unit;
    std::function<double()> run;
};

namespace Bench {
// Every figure, in the order they are printed.
std::vector<BenchFigure>& figures();
// Registers a figure at start-up (from a static initialiser of its file).
bool add(const QString& name, const QString& unit, std::function<double()> run);
double median(std::vector<double> values);
// Milliseconds spent in f.
double timeMs(const std::function<void()>& f);
// The work of batch_pdf_N alone, in a process of its own (for its peak memory).
int runChildBatch(int count);
} // namespace Bench
