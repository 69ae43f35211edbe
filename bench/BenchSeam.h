#pragma once

#include "Seam.h"

// Answers every question Yes and keeps quiet, so figures measure the work alone.
class BenchSeam : public Seam {
public:
    BenchSeam() { Install(this); }
    ~BenchSeam() override { Install(nullptr); }
    void Message(MsgKind, const QString&, const QString&) override {}
    bool Ask(const QString&, const QString&, Answer) override { return true; }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};
