#pragma once

#include "BenchSeam.h"
#include "Startup.h"

#include <QDir>
#include <QTemporaryDir>

// A fresh data directory with the data module open on it and every question answered,
// for the life of one figure.
class BenchStore {
public:
    BenchStore()
    {
        QStringList args{"corvane-bench", "--data-dir", m_dir.path()};
        Startup::OpenDataStore(&args);
    }
    ~BenchStore() { Startup::CloseDataStore(); }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    QString Dir() const { return m_dir.path(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    BenchSeam m_seam;
};
