/*
 * Tests MemDataSet, the in-memory record set, and MemDataSetModel, the item model that shows and
 * edits it. Each test builds its set either from a query that returns no rows, which gives the
 * columns only, or with addField() calls followed by open(). The tests cover column types, the
 * edit states append/edit/post/cancel with their hooks, navigation and delete, chained
 * field-change hooks, and model edits. A record must be appended or put into edit before
 * setValue() is accepted. One test uses only QSqlQuery and checks that a select's rows survive
 * updates run on the same connection between next() calls.
 */
#include "AppError.h"
#include "Database.h"
#include "MemDataSet.h"
#include "MemDataSetModel.h"
#include "TestData.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

class TestMemDataSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A query whose condition is never true yields the Bills columns and no rows. The checks pass
    // "r_man" and "R_Man" to name the same column, so field lookup ignores case. The 108 asserted
    // here must follow the Bills schema.
    void structureFromQuery() {
        TestData data;
        data.openDatabase();
        MemDataSet cds;
        cds.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        QCOMPARE(cds.fieldCount(), 108);
        QVERIFY(cds.hasField("r_man"));
        // Each field's type comes from the query's column metadata, so an integer column reads
        // back as Int and a text column as QString.
        QCOMPARE(cds.fieldAt(cds.fieldIndex("ModelID")).type, QMetaType::Int);
        QCOMPARE(cds.fieldAt(cds.fieldIndex("R_Man")).type, QMetaType::QString);
        QCOMPARE(cds.recordCount(), 0);
        QVERIFY(cds.active());
        // Reading a field that does not exist throws AppError instead of returning a null variant.
        QVERIFY_THROWS_EXCEPTION(AppError, cds.value("NoSuchField"));
    }

    // A record keeps exactly what was set, also where the value looks empty: 0, a null
    // or an empty text, an untyped null, each written to the database as it was set.
    void valuesKeepWhatWasSet() {
        TestData data;
        data.openDatabase();
        MemDataSet cds;
        cds.createFromQuery(Database::instance()->connection(), "select * from Links where 1=2");
        cds.append();
        // The index is kept so IsDefault can be read from the copy by position after assign().
        const int num = cds.fieldIndex("IsDefault");
        QVERIFY(cds.value("IsDefault").isNull()); // a new record's columns are null
        const struct {
            const char* field;
            QVariant value;
            bool null;
        } cases[] = {{"IsDefault", 0, false},
                     {"Man", QString(""), false},
                     {"Comp", QString(), true},
                     {"Tel", QVariant(), true},
                     {"A", QString("路"), false}};
        for (const auto& c : cases)
            cds.setValue(QLatin1String(c.field), c.value);
        cds.post();
        MemDataSet copy;
        // assign() copies the posted record into a second set, so every check below reads values
        // that passed through the copy.
        copy.assign(cds);
        for (const auto& c : cases) {
            const QVariant v = copy.valueAt(0, copy.fieldIndex(QLatin1String(c.field)));
            // Comparing text alone cannot tell 0 from a null, or '' from NULL, so nullness is
            // checked separately: IsDefault just below, and the other fields by the SQL count
            // after the insert.
            QVERIFY2(v.toString() == c.value.toString(), c.field);
        }
        QCOMPARE(copy.valueAt(0, num).toInt(), 0);
        QVERIFY(!copy.valueAt(0, num).isNull());
        // Written as set: 0 and '' stay, the null text is NULL.
        QStringList columns;
        QVariantList values;
        for (const auto& c : cases) {
            columns << QLatin1String(c.field);
            values << copy.valueAt(0, copy.fieldIndex(QLatin1String(c.field)));
        }
        // The columns are joined in case order and the values are listed in the same order, so
        // each ? gets its own field's value. The five placeholders must grow if a case is added.
        Database::instance()->exec(
            QStringLiteral("insert into Links (Type, %1) values ('R', ?, ?, ?, ?, ?)").arg(columns.join(',')),
            values);
        // The count is 1 only if every value kept its nullness when bound: Man matches '', and
        // Comp and Tel match only through "is null".
        QCOMPARE(Database::instance()
                     ->scalar("select count(*) from Links where IsDefault=0 and Man='' and Comp is null and "
                              "Tel is null and A='路'")
                     .toInt(),
                 1);
        // Cancel restores a cleared value, and clearing a set value forgets it.
        copy.edit();
        copy.setValue("A", QVariant());
        copy.cancel();
        QCOMPARE(copy.text("A"), QStringLiteral("路"));
        copy.edit();
        // Mobile was never set, so it reads as null, and copying it into Man clears Man.
        copy.setValue("Man", copy.valueAt(0, copy.fieldIndex("Mobile"))); // never set
        QVERIFY(copy.value("Man").isNull());
    }

    // Rows being read stay readable while other statements run on the same connection
    // (a list filled while each row looks something up).
    void rowsSurviveStatementsInBetween() {
        TestData data;
        data.openDatabase();
        TestData::addCodes({"A1", "A2", "A3"});
        QStringList read;
        QSqlQuery q = Database::instance()->query("select CODE from CODES order by ID");
        while (q.next()) {
            read << q.value(0).toString();
            // The update runs between next() calls. Reading all three codes shows the select's
            // cursor was not reset, and the count of 3 shows that each update ran.
            Database::instance()->exec("update CODES set FLAG='Y' where CODE=?", {q.value(0)});
        }
        QCOMPARE(read, QStringList({"A1", "A2", "A3"}));
        QCOMPARE(Database::instance()->scalar("select count(*) from CODES where FLAG='Y'").toInt(), 3);
    }

    void editingStates() {
        MemDataSet cds;
        cds.addField("R_Man");
        cds.addField("Num", QMetaType::Int);
        cds.open();
        QStringList events;
        // On the first append the hook stores 1, so recordCount() already includes the new record
        // when onNewRecord runs.
        cds.onNewRecord = [&](MemDataSet& ds) {
            ds.setValue("Num", ds.recordCount());
            events << "new";
        };
        cds.beforePost = [&](MemDataSet& ds) {
            if (ds.text("R_Man").isEmpty())
                throw AppError("收件人不能为空");
            events << "post";
        };
        QVERIFY_THROWS_EXCEPTION(AppError, cds.setValue("R_Man", "x")); // browse state
        cds.append();
        QCOMPARE(cds.getState(), MemDataSet::State::Insert);
        QCOMPARE(cds.value("Num").toInt(), 1);
        // The refused post throws before "post" is logged, so the events list does not show it.
        QVERIFY_THROWS_EXCEPTION(AppError, cds.post()); // the hook refuses; still inserting
        QCOMPARE(cds.getState(), MemDataSet::State::Insert);
        cds.setValue("R_Man", "张三");
        cds.setValue("Num", "42"); // converted to the field's type
        QCOMPARE(cds.value("Num").metaType().id(), int(QMetaType::Int));
        // Appending while inserting first posts the pending record, which runs beforePost and logs
        // "post". It then starts a new record and logs "new". The "new" entry stays even though
        // cancel drops that record.
        cds.append(); // posts the first record
        cds.setValue("R_Man", "李四");
        cds.cancel(); // drops the second
        QCOMPARE(cds.recordCount(), 1);
        cds.edit();
        cds.setValue("R_Man", "王五");
        cds.cancel();
        QCOMPARE(cds.text("R_Man"), QStringLiteral("张三"));
        QCOMPARE(events, QStringList({"new", "post", "new"}));
    }

    void navigationAndDelete() {
        MemDataSet cds;
        cds.addField("V");
        cds.open();
        for (const char* v : {"a", "b", "c"}) {
            cds.append();
            cds.setValue("V", QLatin1String(v));
        }
        cds.post();
        QStringList seen;
        // eof() turns true only after next() moves past the last row.
        for (cds.first(); !cds.eof(); cds.next())
            seen << cds.text("V");
        QCOMPARE(seen, QStringList({"a", "b", "c"}));
        cds.setCurrentRow(1);
        // Deleting row 1 ("b") leaves the cursor on the row that moved into its place, "c".
        cds.deleteCurrent();
        QCOMPARE(cds.recordCount(), 2);
        QCOMPARE(cds.text("V"), QStringLiteral("c"));
        cds.emptyDataSet();
        QCOMPARE(cds.recordCount(), 0);
        cds.first();
        // On an empty set, first() leaves eof() true.
        QVERIFY(cds.eof());
    }

    void fieldHooksChain() {
        // A copy field mirroring a field that is itself mirrored.
        MemDataSet cds;
        for (const char* f : {"R_Man", "OT01", "OT02"})
            cds.addField(QLatin1String(f));
        cds.open();
        // The hook is registered as "R_Man" but is fired by setValue("r_man"), so hook lookup
        // ignores case as well.
        cds.setFieldChangeHook("R_Man",
                               [](MemDataSet& ds, const QString& f) { ds.setValue("OT01", ds.value(f)); });
        cds.setFieldChangeHook("OT01",
                               [](MemDataSet& ds, const QString& f) { ds.setValue("OT02", ds.value(f)); });
        QSignalSpy changed(&cds, &MemDataSet::fieldChanged);
        cds.append();
        cds.setValue("r_man", "赵六");
        QCOMPARE(cds.text("OT02"), QStringLiteral("赵六"));
        // fieldChanged fires once for each field changed: R_Man, then OT01 through its hook, then
        // OT02 through OT01's hook.
        QCOMPARE(changed.size(), 3);
    }

    void modelShowsAndEdits() {
        MemDataSet cds;
        // The last two checks show that the third argument makes the model treat ID as not
        // editable.
        cds.addField("ID", QMetaType::Int, true);
        cds.addField("Man");
        cds.open();
        MemDataSetModel model(&cds);
        // The field list sets the column order and the second list gives the headers, so model
        // column 0 is Man, headed 联系人.
        model.setColumns({"Man", "ID"}, {"联系人", "编号"});
        cds.append();
        cds.setValue("Man", "甲");
        cds.append();
        cds.setValue("Man", "乙");
        cds.post();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("联系人"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("甲"));
        // setData() on row 0 first moves the set's current row to 0 and then writes the value
        // there.
        QVERIFY(model.setData(model.index(0, 0), "丙"));
        QCOMPARE(cds.currentRow(), 0);
        QCOMPARE(cds.text("Man"), QStringLiteral("丙"));
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 1), 5));
    }
};

QTEST_MAIN(TestMemDataSet)
#include "tst_memdataset.moc"
