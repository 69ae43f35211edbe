#pragma once

#include "DbSettings.h"

#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL server for the tests: a cluster made by initdb in a temporary
// directory, listening on a Unix socket there only, stopped and removed at the end. The
// server refuses to run as root, so under root it runs as the system user "postgres".
class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Empty when the server runs, else why it does not.
    QString failure() const { return m_failure; }
    // A new empty database of that cluster, for one test.
    DbSettings newDatabase();
    // A new database owned by a new user who must give that password (the others are
    // trusted on the cluster's socket).
    DbSettings newDatabaseOf(const QString& user, const QString& password);
    // Stops or starts the server again (a server gone in the middle of work).
    bool stop();
    bool start();

    // The cluster of this test process, started on first use.
    static PgCluster& shared();
    // Whether this run of the tests works on PostgreSQL (CORVANE_TEST_DATABASE=postgresql).
    static bool selected();

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) const;
    QString bin(const QString& tool) const;
    // Runs statements as the superuser; false (and Failure says why) when one fails.
    bool admin(const QStringList& statements);

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_failure;
    bool m_asPostgres = false;
    int m_databases = 0;
};
