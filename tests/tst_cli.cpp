#include "PdfProbe.h"
#include "SampleTemplate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result {
    int code = -1;
    QString err;
};

// The real program, as a shop's script would call it.
Result Corvane(const QString& dataDir, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM"); // a command needs no display of its own
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", dataDir} + args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

int Count(const QString& dataDir, const QString& sql)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(QDir(dataDir).filePath("DB.db"));
        db.open();
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("probe");
    return n;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printReceiversToPdf()
    {
        QTemporaryDir dir;
        Write(dir.filePath("r.csv"), "联系人,手机,地址\nALPHA,138,Road 1\nBRAVO,139,Road 2\n,137,phone only\n");
        const Result r = Corvane(dir.path(), {"print", "--template", SampleTemplate::Name, "--receivers",
                                              dir.filePath("r.csv"), "--set", "IT_Name=DOCS", "--pdf", dir.filePath("out.pdf")});
        QCOMPARE(r.code, 0);
        QCOMPARE(PdfProbe::PageCount(dir.filePath("out.pdf")), 2);
        const auto words = PdfProbe::Words(dir.filePath("out.pdf"));
        // The sample template's R_Man item is at (538, 74), IT_Name at (86, 300): plus the text gap.
        for (int page = 0; page < 2; ++page) {
            const PdfWord name = PdfProbe::Find(words, page == 0 ? "ALPHA" : "BRAVO", page);
            QCOMPARE(name.page, page);
            QVERIFY(qAbs(name.box.left() - (538 * 0.75 + 1.5)) < 1);
            QVERIFY(name.box.top() >= 74 * 0.75 && name.box.top() < 74 * 0.75 + 8);
            const PdfWord goods = PdfProbe::Find(words, "DOCS", page);
            QVERIFY(qAbs(goods.box.left() - (86 * 0.75 + 1.5)) < 1);
        }
        QCOMPARE(Count(dir.path(), "select count(*) from Bills"), 0); // an export is not a print
    }

    void errorsLeaveTheDatabaseAlone_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown template") << QStringList{"print", "--template", "无此模板", "--pdf", "x.pdf"} << "没有名为";
        QTest::newRow("missing receivers file") << QStringList{"print", "--template", SampleTemplate::Name, "--receivers",
                                                               "missing.csv", "--pdf", "x.pdf"}
                                                << "无法打开";
        QTest::newRow("not a spreadsheet") << QStringList{"import-contacts", "notes.txt", "--type", "R"} << "不是可识别的表格文件";
        QTest::newRow("unknown field key") << QStringList{"print", "--template", SampleTemplate::Name, "--set", "Nope=1",
                                                          "--pdf", "x.pdf"}
                                           << "没有这个字段";
        QTest::newRow("restore of a non-database") << QStringList{"restore", "notes.txt"} << "不是本程序的数据备份文件";
        QTest::newRow("template name taken") << QStringList{"import-template", "sample.dat"} << "已存在";
    }
    void errorsLeaveTheDatabaseAlone()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QCOMPARE(Corvane(dir.path(), {"export-template", SampleTemplate::Name, dir.filePath("sample.dat")}).code, 0);
        Write(dir.filePath("notes.txt"), "not a sheet\n");
        for (QString& a : args)
            if (a.endsWith(".txt") || a.endsWith(".dat") || a.endsWith(".csv") || a.endsWith(".pdf"))
                a = dir.filePath(a);
        const int templates = Count(dir.path(), "select count(*) from Model");
        const Result r = Corvane(dir.path(), args);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(Count(dir.path(), "select count(*) from Model"), templates);
        QCOMPARE(Count(dir.path(), "select count(*) from Links") + Count(dir.path(), "select count(*) from Bills"), 0);
    }

    void importsAndBackup()
    {
        QTemporaryDir dir;
        Write(dir.filePath("c.csv"), "联系人,手机\n甲,1\n乙,2\n");
        Write(dir.filePath("codes.csv"), "编码\nSF1\nSF2\n");
        QCOMPARE(Corvane(dir.path(), {"import-contacts", dir.filePath("c.csv"), "--type", "S"}).code, 0);
        QCOMPARE(Corvane(dir.path(), {"import-codes", dir.filePath("codes.csv")}).code, 0);
        QCOMPARE(Count(dir.path(), "select count(*) from Links where Type='S'"), 2);
        QCOMPARE(Count(dir.path(), "select count(*) from CODES where FLAG='N'"), 2);
        QCOMPARE(Corvane(dir.path(), {"export-template", SampleTemplate::Name, dir.filePath("t.dat")}).code, 0);
        QCOMPARE(Corvane(dir.path(), {"import-template", dir.filePath("t.dat"), "--rename", "副本"}).code, 0);
        QCOMPARE(Count(dir.path(), "select count(*) from Model where MDName='副本'"), 1);
        QCOMPARE(Corvane(dir.path(), {"backup", dir.filePath("b.db")}).code, 0);
        QCOMPARE(Corvane(dir.path(), {"restore", dir.filePath("b.db")}).code, 0);
        QCOMPARE(Count(dir.path(), "select count(*) from Model"), 2);
    }

    void asPrintedWritesHistory()
    {
        QTemporaryDir dir;
        Write(dir.filePath("codes.csv"), "编码\nSF1\nSF2\n");
        QCOMPARE(Corvane(dir.path(), {"import-codes", dir.filePath("codes.csv")}).code, 0);
        // The sample's BillNo item is an entry field; a number is drawn only for number items,
        // so the pool stays untouched, and --as-printed writes the history by the checks.
        const Result r = Corvane(dir.path(), {"print", "--template", SampleTemplate::Name, "--set", "S_Man=寄",
                                              "--set", "S_Tel=1", "--set", "S_A=a", "--set", "R_Man=收", "--set",
                                              "R_Tel=2", "--set", "R_A=b", "--pdf", dir.filePath("p.pdf"), "--as-printed"});
        QCOMPARE(r.code, 0);
        QCOMPARE(Count(dir.path(), "select count(*) from Bills"), 1);
        QCOMPARE(Count(dir.path(), "select count(*) from CODES where FLAG='N'"), 2);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
