#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// The real program killed at random moments of long work: whatever moment, the store stays
// sound, an import is all or nothing, a used number always has its history row, and the next
// start gives back the numbers the killed program held.
namespace {

constexpr int Runs = 20;

QProcess* start(const QString& dataDir, const QStringList& args) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    p->setProcessEnvironment(env);
    p->setStandardErrorFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", dataDir} + args);
    return p;
}

int run(const QString& dataDir, const QStringList& args) {
    std::unique_ptr<QProcess> p(start(dataDir, args));
    p->waitForFinished(120000);
    return p->exitCode();
}

// Runs the command and kills it after `ms` (when it is still running); true when killed.
// Kills the run after ms; false when it finished first (`took` then says how long it ran).
bool runAndKill(const QString& dataDir, const QStringList& args, int ms, int* took = nullptr) {
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QProcess> p(start(dataDir, args));
    if (p->waitForFinished(ms)) {
        if (took)
            *took = int(timer.elapsed());
        return false;
    }
    p->kill();
    p->waitForFinished();
    return true;
}

// Runs args Runs times, each killed at a random moment of a whole run (`full` ms at first),
// with the checks after each; answers how many runs were killed. A run that ends before
// its kill shows the machine is faster now (the timed run may have shared it with other
// tests): later kills come within that time.
int killRuns(const QString& dataDir, const QStringList& args, int full, quint32 seed,
             const std::function<void()>& checks) {
    QRandomGenerator random(seed);
    int killed = 0;
    for (int run = 0; run < Runs; ++run) {
        int took = 0;
        if (runAndKill(dataDir, args, 20 + random.bounded(full + 50), &took))
            ++killed;
        else
            full = std::min(full, took);
        checks();
    }
    return killed;
}

class Store {
public:
    explicit Store(const QString& dataDir) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(QDir(dataDir).filePath("DB.db"));
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        QVERIFY(db.open());
    }
    ~Store() { QSqlDatabase::removeDatabase("probe"); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(QSqlDatabase::database("probe", false));
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return QVariant(q.lastError().text());
        return q.value(0);
    }
    void close() { QSqlDatabase::database("probe", false).close(); }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestKillSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importIsAllOrNothing() {
        QTemporaryDir dir;
        QCOMPARE(run(dir.path(), {"backup", dir.filePath("first.db")}), 0);
        const int rows = 20000;
        QByteArray csv = "联系人,手机,地址\n";
        for (int i = 0; i < rows; ++i)
            csv += QStringLiteral("收件人%1,139%2,某省某市某路%1号\n")
                       .arg(i)
                       .arg(i, 8, 10, QLatin1Char('0'))
                       .toUtf8();
        writeFile(dir.filePath("big.csv"), csv);
        const QStringList import{"import-contacts", dir.filePath("big.csv"), "--type", "R"};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(run(dir.path(), import), 0);
        const int killed = killRuns(dir.path(), import, int(timer.elapsed()), 15, [&] {
            Store store(dir.path());
            QCOMPARE(store.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            QCOMPARE(store.scalar("select count(*) from Links").toInt() % rows, 0);
            store.close();
        });
        QVERIFY2(killed >= Runs / 2, qPrintable(QStringLiteral("only %1 runs were killed").arg(killed)));
    }

    void printMarksAndHistoryTogether() {
        QTemporaryDir dir;
        QCOMPARE(run(dir.path(), {"backup", dir.filePath("first.db")}), 0);
        {
            Store store(dir.path());
            QSqlDatabase db = QSqlDatabase::database("probe", false);
            QSqlQuery q(db);
            QVERIFY(q.exec(
                "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
                "('带单号', 20, 10, 0, 0, 12, '[S01_BillNo]' || char(13, 10) || 'FieldName=BillNo' || "
                "char(13, 10) || 'DataType=2' || char(13, 10) || 'Width=300' || char(13, 10) || "
                "'Height=30')"));
            QVERIFY(db.transaction());
            q.prepare("insert into CODES (CODE, FLAG, TP) values (?, 'N', 0)");
            for (int i = 0; i < 20000; ++i) {
                q.addBindValue(QStringLiteral("KS%1").arg(i, 6, 10, QLatin1Char('0')));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
            store.close();
        }
        QByteArray csv = "联系人,手机,地址\n";
        for (int i = 0; i < 400; ++i)
            csv +=
                QStringLiteral("收件人%1,139%2,某路%1号\n").arg(i).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
        writeFile(dir.filePath("r.csv"), csv);
        const QStringList print{"print",
                                "--template",
                                "带单号",
                                "--receivers",
                                dir.filePath("r.csv"),
                                "--set",
                                "S_Man=寄",
                                "--set",
                                "S_Tel=1",
                                "--set",
                                "S_A=a",
                                "--pdf",
                                dir.filePath("out.pdf"),
                                "--as-printed"};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(run(dir.path(), print), 0);
        const int killed = killRuns(dir.path(), print, int(timer.elapsed()), 8, [&] {
            {
                Store store(dir.path());
                QCOMPARE(store.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
                QCOMPARE(store
                             .scalar("select count(*) from CODES where FLAG='Y' and CODE not in "
                                     "(select BillNo from Bills where BillNo is not null)")
                             .toInt(),
                         0);
                QCOMPARE(store.scalar("select count(*) from Bills").toInt() % 400, 0);
                store.close();
            }
            // The next start gives back what the killed program held.
            QCOMPARE(run(dir.path(), {"export-template", "带单号", dir.filePath("t.dat")}), 0);
            Store store(dir.path());
            QCOMPARE(store.scalar("select count(*) from CODES where FLAG='A'").toInt(), 0);
            QCOMPARE(store.scalar("select count(*) from CodeHolds").toInt(), 0);
            store.close();
        });
        QVERIFY2(killed >= Runs / 2, qPrintable(QStringLiteral("only %1 runs were killed").arg(killed)));
    }
};

QTEST_GUILESS_MAIN(TestKillSafety)
#include "tst_killsafety.moc"
