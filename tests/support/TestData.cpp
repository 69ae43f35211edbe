#include "TestData.h"

#include "AppPaths.h"
#include "Startup.h"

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
