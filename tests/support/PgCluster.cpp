/*
 * Builds a throwaway PostgreSQL cluster in a temporary directory and hands out databases on it.
 * The constructor finds initdb, hands the directory to the postgres user when running as root,
 * initialises the cluster and starts a server reachable only through a Unix socket in that
 * directory. admin runs statements as superuser over that socket, and newDatabase and
 * newDatabaseOf use it. Every failure is recorded in m_failure.
 */
#include "PgCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <unistd.h>

namespace {
constexpr int Port = 5432; // on the cluster's own socket directory, so never taken
}

PgCluster::PgCluster() {
    const QStringList found =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Each version directory holding initdb overwrites m_bin, so the last one in name order is
    // used.
    for (const QString& version : found)
        if (QFileInfo::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(version)))
            m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
    if (m_bin.isEmpty()) {
        m_failure = QStringLiteral("initdb not found (package postgresql)");
        return;
    }
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary directory");
        return;
    }
    // initdb and the server refuse to run as root, so as root every tool but chown goes through
    // runuser as postgres and the directory is given to that user.
    m_asPostgres = geteuid() == 0;
    if (m_asPostgres) {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                QFile::ExeGroup);
        if (!run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir.path()})) {
            m_failure = QStringLiteral("cannot hand the cluster directory to the user postgres");
            return;
        }
    }
    QString output;
    // Trust authentication with superuser postgres lets tests connect without a password;
    // --no-sync skips flushing the new files to disk.
    if (!run(bin(QStringLiteral("initdb")),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             &output)) {
        m_failure = QStringLiteral("initdb failed: ") + output;
        return;
    }
    if (!start())
        m_failure = QStringLiteral("the server did not start");
}

PgCluster::~PgCluster() {
    if (m_failure.isEmpty())
        stop();
}

QString PgCluster::bin(const QString& tool) const {
    return m_bin + QLatin1Char('/') + tool;
}

bool PgCluster::run(const QString& program, const QStringList& args, QString* output) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir.path());
    if (m_asPostgres && program != QLatin1String("chown"))
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                    args);
    else
        p.start(program, args);
    const bool done =
        p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return done;
}

bool PgCluster::start() {
    // -k puts the socket in the temporary directory, an empty listen_addresses turns TCP off, -F
    // turns fsync off; -w makes pg_ctl wait until the server is up.
    return run(bin(QStringLiteral("pg_ctl")),
               {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                m_dir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-o"),
                QStringLiteral("-k %1 -c listen_addresses= -p %2 -F -c max_connections=60")
                    .arg(m_dir.path())
                    .arg(Port),
                QStringLiteral("start")});
}

bool PgCluster::stop() {
    // Immediate mode stops at once without a checkpoint, enough for a cluster that is thrown away.
    return run(bin(QStringLiteral("pg_ctl")),
               {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PgCluster::admin(const QStringList& statements) {
    {
        // Scoped so the handle is gone before removeDatabase, which Qt expects for a connection no
        // longer in use.
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgcluster-admin"));
        // A host name that is a directory makes the driver connect over the Unix socket there.
        admin.setHostName(m_dir.path());
        admin.setPort(Port);
        admin.setUserName(QStringLiteral("postgres"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery q(admin);
            for (const QString& statement : statements)
                if (!q.exec(statement)) {
                    m_failure = q.lastError().text();
                    break;
                }
        } else {
            m_failure = admin.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pgcluster-admin"));
    return m_failure.isEmpty();
}

DbSettings PgCluster::newDatabase() {
    DbSettings s;
    s.driver = DbSettings::Driver::Postgres;
    s.host = m_dir.path();
    s.port = Port;
    s.user = QStringLiteral("postgres");
    // Process id and counter keep names apart: process 4312's second database is t4312_2.
    s.name = QStringLiteral("t%1_%2").arg(getpid()).arg(++m_databases);
    admin({QStringLiteral("create database %1").arg(s.name)});
    return s;
}

DbSettings PgCluster::newDatabaseOf(const QString& user, const QString& password) {
    DbSettings s = newDatabase();
    s.user = user;
    QString quoted = password;
    // Single quotes are doubled for the SQL literal: O'Brien becomes O''Brien.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!admin({QStringLiteral("create role %1 login password '%2'").arg(user, quoted),
                QStringLiteral("alter database %1 owner to %2").arg(s.name, user)}))
        return s;
    QFile hba(m_dir.filePath(QStringLiteral("data/pg_hba.conf")));
    if (!hba.open(QIODevice::ReadWrite)) {
        m_failure = QStringLiteral("pg_hba.conf cannot be changed");
        return s;
    }
    const QByteArray rest = hba.readAll();
    hba.seek(0);
    // Placed before the existing lines so it matches first and this user must give the password
    // instead of the trust rule; pg_reload_conf applies the change.
    hba.write("local all " + user.toUtf8() + " scram-sha-256\n" + rest);
    hba.close();
    admin({QStringLiteral("select pg_reload_conf()")});
    return s;
}

PgCluster& PgCluster::shared() {
    // Built on first use and stopped when the program exits.
    static PgCluster cluster;
    return cluster;
}

bool PgCluster::selected() {
    return qEnvironmentVariable("CORVANE_TEST_DATABASE") == QLatin1String("postgresql");
}
