#pragma once

#include "Seam.h"

// Answers every question Yes and keeps quiet, so figures measure the work alone.
class BenchSeam : public Seam {
public:
    BenchSeam() { install(this); }
    ~BenchSeam() override { install(nullptr); }
    void message(MsgKind, const QString&, const QString&) override {}
    bool ask(const QString&, const QString&, Answer) override { return true; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};
