/*
 * Describes the columns of the four shared tables in code and uses that one description both to
 * build a new database and to check an existing one. columns() is the source: create() turns it
 * into CREATE TABLE statements through SqlDialect, and columnNames() feeds missingColumns() and
 * canonicalName(). billsFieldKeys() supplies most of Bills. Later tables and extra indexes come
 * from createExtensions(), whose IF NOT EXISTS lets it run again on a database that already has
 * them. Every failed statement throws AppError, so create() stops at the first failure.
 */
#include "Schema.h"

#include "AppError.h"
#include "DbError.h"
#include "SqlDialect.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The type is a schema type word, with any constraint after it, and it becomes real SQL only
// through SqlDialect::columnType in create().
struct Column {
    QString name;
    const char* type;
};

// Zero-pads to two digits, so numbered("OT", 3) gives OT01, OT02, OT03.
QStringList numbered(const QString& prefix, int count) {
    QStringList keys;
    for (int i = 1; i <= count; ++i)
        keys << prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return keys;
}

// Ten suffixed keys and then five Oth keys. "S_" gives S_Man through S_PostCode, then S_Oth01 to
// S_Oth05, 15 keys in all.
QStringList contactKeys(const QString& p) {
    QStringList keys;
    for (const char* suffix : {"Man", "Comp", "Tel", "Mobile", "City", "S", "X", "Z", "A", "PostCode"})
        keys << p + QLatin1String(suffix);
    return keys + numbered(p + QStringLiteral("Oth"), 5);
}

// ID always comes first, with the type word "ID". An unknown table name yields only that column.
// The list order is the creation order, so for Bills it follows billsFieldKeys().
QList<Column> columns(const QString& table) {
    QList<Column> cols{{QStringLiteral("ID"), "ID"}};
    auto text = [&cols](const QStringList& names) {
        for (const QString& n : names)
            cols.append({n, "TEXT"});
    };
    if (table == QLatin1String("Links")) {
        text({"Type", "Man", "Comp", "Mobile", "Tel", "City", "A", "S", "X", "Z", "PostCode"});
        text(numbered(QStringLiteral("Oth"), 5));
        // NOT NULL DEFAULT 0, so a row inserted without IsDefault reads 0 rather than null.
        cols.append({QStringLiteral("IsDefault"), "INTEGER NOT NULL DEFAULT 0"});
        text({"CrtTime", "PrintTime"});
    } else if (table == QLatin1String("Bills")) {
        text(Schema::billsFieldKeys());
        text({"CreateTime", "PrintTime"});
        cols.append({QStringLiteral("PrintCount"), "INTEGER"});
        text({"Status"});
        cols.append({QStringLiteral("ModelID"), "INTEGER"});
        text({"ModelName"});
    } else if (table == QLatin1String("Model")) {
        text({"MDName", "MDDesc"});
        cols.append({QStringLiteral("MDWidth"), "REAL"});
        cols.append({QStringLiteral("MDHeight"), "REAL"});
        cols.append({QStringLiteral("MDLeftNum"), "INTEGER"});
        cols.append({QStringLiteral("MDTopNum"), "INTEGER"});
        cols.append({QStringLiteral("FontSize"), "INTEGER"});
        cols.append({QStringLiteral("MDIMG"), "BLOB"});
        text({"MDSET"});
    } else if (table == QLatin1String("CODES")) {
        text({"CODE", "FLAG", "UPDATE"});
        cols.append({QStringLiteral("TP"), "INTEGER"});
    }
    return cols;
}

// Wraps the driver's error text from dbError in an AppError, so every schema step fails with one
// error type.
void run(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw AppError(QStringLiteral("创建数据表失败：%1").arg(dbError(q.lastError()).text()));
}

} // namespace

namespace Schema {

const QStringList& billsFieldKeys() {
    // Built once on first call; C++ makes the initialisation of a function-local static run only
    // once, even across threads. The count is 2×15 contact keys + 6 + 8 + 4 + 20 + 20 + 6 + 7 =
    // 101.
    static const QStringList keys = [] {
        QStringList k = contactKeys(QStringLiteral("S_")) + contactKeys(QStringLiteral("R_"));
        k << "IT_Name"
          << "IT_Num"
          << "IT_Pack"
          << "IT_Weight"
          << "IT_Volume"
          << "IT_JFWeight";
        k << "PR_BZ"
          << "PR_BX"
          << "PR_ZX"
          << "PR_SH"
          << "PR_SL"
          << "PR_DJ"
          << "Amount"
          << "BX_Amount";
        k << "SendMan"
          << "BillMan"
          << "BillNo"
          << "BillBarCode";
        k += numbered(QStringLiteral("OT"), 20);
        k += numbered(QStringLiteral("CK"), 20);
        k += numbered(QStringLiteral("CD"), 6);
        k << "PrintMan"
          << "T_Y"
          << "T_M"
          << "T_D"
          << "T_HH"
          << "T_MM"
          << "T_SS";
        return k;
    }();
    return keys;
}

const QStringList& tableNames() {
    static const QStringList names{"Links", "Bills", "Model", "CODES"};
    return names;
}

// Not part of tableNames(), so create()'s loop and missingColumns() never see these tables; only
// createExtensions() makes them.
QStringList extensionTableNames() {
    return {QStringLiteral("CodeHolds"), QStringLiteral("PrinterCalibrations"), QStringLiteral("CodeNotes"),
            QStringLiteral("WebPrints"), QStringLiteral("BillOrders")};
}

QStringList columnNames(const QString& table) {
    QStringList names;
    for (const Column& c : columns(table))
        names << c.name;
    return names;
}

// Tables come before the indexes that name them, and extensions come last. The plain CREATE
// TABLE/INDEX statements expect a database that has none of these yet.
void create(QSqlDatabase db) {
    for (const QString& table : tableNames()) {
        QStringList defs;
        for (const Column& c : columns(table))
            defs << SqlDialect::column(db, c.name) + QLatin1Char(' ') +
                        SqlDialect::columnType(db, QLatin1String(c.type));
        run(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", "))));
    }
    run(db, QStringLiteral("CREATE INDEX IX_Bills_PrintTime ON Bills(PrintTime)"));
    run(db, QStringLiteral("CREATE INDEX IX_Links_Type ON Links(Type)"));
    run(db, QStringLiteral("CREATE INDEX IX_CODES_FLAG ON CODES(FLAG)"));
    run(db, QStringLiteral("CREATE INDEX IX_CODES_CODE ON CODES(CODE)"));
    run(db, QStringLiteral("CREATE INDEX IX_Model_MDName ON Model(MDName)"));
    createExtensions(db);
}

void createExtensions(QSqlDatabase db) {
    // Maps the schema's type words through the dialect, so each extension statement stays written
    // once for both databases.
    auto type = [&db](const char* t) { return SqlDialect::columnType(db, QLatin1String(t)); };
    // Which running program holds each drawn number ('A'), so that numbers of a program
    // that ended without giving them back can be returned.
    run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS CodeHolds (CODE %1 PRIMARY KEY, Holder %2, HeldAt %3)")
                .arg(type("TEXT"), type("TEXT NOT NULL"), type("TEXT")));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_CodeHolds_Holder ON CodeHolds(Holder)"));
    // How each printer puts each template on paper.
    run(db,
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS PrinterCalibrations (ID %1, Printer %2, ModelID INTEGER NOT NULL, "
            "DX %3, DY %3, SX %4, SY %4, UNIQUE (Printer, ModelID))")
            .arg(type("ID"), type("TEXT NOT NULL"), type("REAL NOT NULL DEFAULT 0"),
                 type("REAL NOT NULL DEFAULT 100")));
    // Why a used number has no history row.
    run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS CodeNotes (CODE %1 PRIMARY KEY, Note %1, NotedAt %1)")
                .arg(type("TEXT")));
    // The history rows printed for a web page through the print service, beside Bills
    // (whose columns other programs read as they are).
    run(db, QStringLiteral(
                "CREATE TABLE IF NOT EXISTS WebPrints (BillID BIGINT PRIMARY KEY, TaskID %1, DocumentID %1, "
                "Number %1, Origin %1)")
                .arg(type("TEXT")));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_WebPrints_TaskID ON WebPrints(TaskID)"));
    // The marketplace order each history row was printed for (from an order export): a
    // table of its own, so Bills keeps the columns other programs read.
    run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS BillOrders (BillID BIGINT PRIMARY KEY, OrderNo %1)")
                .arg(type("TEXT")));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BillOrders_OrderNo ON BillOrders(OrderNo)"));
    // A number on a parcel is looked up before a number from outside is printed again.
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Bills_BillNo ON Bills(BillNo)"));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Bills_BillBarCode ON Bills(BillBarCode)"));
}

// Keeps the database's own spelling, which missingColumns later needs to ask for the table's
// columns by its stored name.
QStringList presentTables(QSqlDatabase db) {
    QStringList present;
    for (const QString& name : SqlDialect::tables(db))
        for (const QString& t : tableNames())
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                present << name;
    return present;
}

QStringList missingColumns(QSqlDatabase db) {
    QStringList problems;
    const QStringList present = presentTables(db);
    for (const QString& table : tableNames()) {
        // Takes the first stored name that matches without case.
        const auto stored = std::find_if(present.begin(), present.end(), [&table](const QString& name) {
            return name.compare(table, Qt::CaseInsensitive) == 0;
        });
        if (stored == present.end()) {
            problems << QStringLiteral("缺少数据表 %1").arg(table);
            continue;
        }
        // SqlDialect::columns answers lower-case names, which is why each expected name is lowered
        // before the lookup.
        const QSet<QString> columns = SqlDialect::columns(db, *stored);
        QStringList missing;
        for (const QString& c : columnNames(table))
            if (!columns.contains(c.toLower()))
                missing << c;
        if (!missing.isEmpty())
            problems << QStringLiteral("数据表 %1 缺少列 %2").arg(table, missing.join(QStringLiteral("、")));
    }
    return problems;
}

QString canonicalName(const QString& column) {
    // Built once from all four tables, keyed by the lower-case name. Names shared by tables, such
    // as ID or PrintTime, have the same spelling, so the later insert changes nothing. For
    // example, "printcount" gives "PrintCount", and a name outside the tables comes back
    // unchanged.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> all;
        for (const QString& table : tableNames())
            for (const QString& c : columnNames(table))
                all.insert(c.toLower(), c);
        return all;
    }();
    return names.value(column.toLower(), column);
}

} // namespace Schema
