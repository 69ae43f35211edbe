#include "TestData.h"

#include "AppPaths.h"
#include "Startup.h"
#include "TDM.h"

#include <QFile>
#include <QTest>

TestData::TestData()
{
    QVERIFY2(m_dir.isValid(), "no temporary directory");
    AppPaths::SetDataDir(m_dir.path());
}

TestData::~TestData() { Startup::CloseDataStore(); }

void TestData::OpenDatabase()
{
    QStringList args{QStringLiteral("corvane"), QStringLiteral("--data-dir"), m_dir.path()};
    Startup::OpenDataStore(&args);
}

void TestData::WriteFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(m_dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TestData::ReadFile(const QString& name) const
{
    QFile f(m_dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int TestData::AddTemplate(const QString& name, const QString& settings, double widthCm, double heightCm)
{
    DM->Exec("insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) "
             "values (?, ?, ?, 0, 0, 12, ?)",
             {name, widthCm, heightCm, settings});
    return DM->Scalar("select max(ID) from Model").toInt();
}

void TestData::AddCodes(const QStringList& codes)
{
    for (const QString& c : codes)
        DM->Exec("insert into CODES (CODE, FLAG, TP) values (?, 'N', 0)", {c});
}

QString TestData::FlagOf(const QString& code)
{
    return DM->Scalar("select FLAG from CODES where CODE=? order by ID", {code}).toString();
}
