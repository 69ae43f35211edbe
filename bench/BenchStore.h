#pragma once

#include "BenchSeam.h"
#include "DbSettings.h"
#include "PgCluster.h"
#include "Startup.h"

#include <QDir>
#include <QTemporaryDir>

// A fresh data directory with the data module open on it and every question answered,
// for the life of one figure; shared: on a new database of a throw-away PostgreSQL
// cluster instead of the directory's own file.
class BenchStore {
public:
    explicit BenchStore(bool shared = false) {
        if (shared)
            DbSettings::setOverride(PgCluster::shared().newDatabase());
        QStringList args{"corvane-bench", "--data-dir", m_dir.path()};
        Startup::openDataStore(&args);
    }
    ~BenchStore() {
        Startup::closeDataStore();
        DbSettings::setOverride(std::nullopt);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    BenchSeam m_seam;
};
