#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh data directory for one test; the data module, when opened, works on it.
class TestData {
public:
    TestData();
    ~TestData();
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString dir() const { return m_dir.path(); }
    // Opens the data module on this directory (creating DB.db and the sample template).
    void openDatabase();
    // What the real program is given to work on the same data: the directory, and the
    // shared database when the tests run on one.
    QStringList programArgs() const;
    void writeFile(const QString& name, const QByteArray& bytes) const;
    // A template row with that settings text; answers its ID.
    static int addTemplate(const QString& name, const QString& settings, double widthCm = 20.0,
                           double heightCm = 15.0);
    // Numbers into the pool, state "N", in this order.
    static void addCodes(const QStringList& codes);
    static QString flagOf(const QString& code);
    // The first column of every row of the query, joined by commas.
    static QString joined(const QString& sql);
    // Every insert into the table fails (as on a full disk) until AllowInserts.
    static void failInserts(const QString& table);
    static void allowInserts(const QString& table);
    QByteArray readFile(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
