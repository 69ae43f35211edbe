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
    void structureFromQuery() {
        TestData data;
        data.OpenDatabase();
        MemDataSet cds;
        cds.CreateFromQuery(Database::Instance()->Connection(), "select * from Bills where 1=2");
        QCOMPARE(cds.FieldCount(), 108);
        QVERIFY(cds.HasField("r_man"));
        QCOMPARE(cds.FieldAt(cds.FieldIndex("ModelID")).type, QMetaType::Int);
        QCOMPARE(cds.FieldAt(cds.FieldIndex("R_Man")).type, QMetaType::QString);
        QCOMPARE(cds.RecordCount(), 0);
        QVERIFY(cds.Active());
        QVERIFY_THROWS_EXCEPTION(AppError, cds.Value("NoSuchField"));
    }

    // A record keeps exactly what was set, also where the value looks empty: 0, a null
    // or an empty text, an untyped null, each written to the database as it was set.
    void valuesKeepWhatWasSet() {
        TestData data;
        data.OpenDatabase();
        MemDataSet cds;
        cds.CreateFromQuery(Database::Instance()->Connection(), "select * from Links where 1=2");
        cds.Append();
        const int num = cds.FieldIndex("IsDefault");
        QVERIFY(cds.Value("IsDefault").isNull()); // a new record's columns are null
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
            cds.SetValue(QLatin1String(c.field), c.value);
        cds.Post();
        MemDataSet copy;
        copy.Assign(cds);
        for (const auto& c : cases) {
            const QVariant v = copy.ValueAt(0, copy.FieldIndex(QLatin1String(c.field)));
            QVERIFY2(v.toString() == c.value.toString(), c.field);
        }
        QCOMPARE(copy.ValueAt(0, num).toInt(), 0);
        QVERIFY(!copy.ValueAt(0, num).isNull());
        // Written as set: 0 and '' stay, the null text is NULL.
        QStringList columns;
        QVariantList values;
        for (const auto& c : cases) {
            columns << QLatin1String(c.field);
            values << copy.ValueAt(0, copy.FieldIndex(QLatin1String(c.field)));
        }
        Database::Instance()->Exec(
            QStringLiteral("insert into Links (Type, %1) values ('R', ?, ?, ?, ?, ?)").arg(columns.join(',')),
            values);
        QCOMPARE(Database::Instance()
                     ->Scalar("select count(*) from Links where IsDefault=0 and Man='' and Comp is null and "
                              "Tel is null and A='路'")
                     .toInt(),
                 1);
        // Cancel restores a cleared value, and clearing a set value forgets it.
        copy.Edit();
        copy.SetValue("A", QVariant());
        copy.Cancel();
        QCOMPARE(copy.Text("A"), QStringLiteral("路"));
        copy.Edit();
        copy.SetValue("Man", copy.ValueAt(0, copy.FieldIndex("Mobile"))); // never set
        QVERIFY(copy.Value("Man").isNull());
    }

    // Rows being read stay readable while other statements run on the same connection
    // (a list filled while each row looks something up).
    void rowsSurviveStatementsInBetween() {
        TestData data;
        data.OpenDatabase();
        TestData::AddCodes({"A1", "A2", "A3"});
        QStringList read;
        QSqlQuery q = Database::Instance()->Query("select CODE from CODES order by ID");
        while (q.next()) {
            read << q.value(0).toString();
            Database::Instance()->Exec("update CODES set FLAG='Y' where CODE=?", {q.value(0)});
        }
        QCOMPARE(read, QStringList({"A1", "A2", "A3"}));
        QCOMPARE(Database::Instance()->Scalar("select count(*) from CODES where FLAG='Y'").toInt(), 3);
    }

    void editingStates() {
        MemDataSet cds;
        cds.AddField("R_Man");
        cds.AddField("Num", QMetaType::Int);
        cds.Open();
        QStringList events;
        cds.OnNewRecord = [&](MemDataSet& ds) {
            ds.SetValue("Num", ds.RecordCount());
            events << "new";
        };
        cds.BeforePost = [&](MemDataSet& ds) {
            if (ds.Text("R_Man").isEmpty())
                throw AppError("收件人不能为空");
            events << "post";
        };
        QVERIFY_THROWS_EXCEPTION(AppError, cds.SetValue("R_Man", "x")); // browse state
        cds.Append();
        QCOMPARE(cds.GetState(), MemDataSet::State::Insert);
        QCOMPARE(cds.Value("Num").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(AppError, cds.Post()); // the hook refuses; still inserting
        QCOMPARE(cds.GetState(), MemDataSet::State::Insert);
        cds.SetValue("R_Man", "张三");
        cds.SetValue("Num", "42"); // converted to the field's type
        QCOMPARE(cds.Value("Num").metaType().id(), int(QMetaType::Int));
        cds.Append(); // posts the first record
        cds.SetValue("R_Man", "李四");
        cds.Cancel(); // drops the second
        QCOMPARE(cds.RecordCount(), 1);
        cds.Edit();
        cds.SetValue("R_Man", "王五");
        cds.Cancel();
        QCOMPARE(cds.Text("R_Man"), QStringLiteral("张三"));
        QCOMPARE(events, QStringList({"new", "post", "new"}));
    }

    void navigationAndDelete() {
        MemDataSet cds;
        cds.AddField("V");
        cds.Open();
        for (const char* v : {"a", "b", "c"}) {
            cds.Append();
            cds.SetValue("V", QLatin1String(v));
        }
        cds.Post();
        QStringList seen;
        for (cds.First(); !cds.Eof(); cds.Next())
            seen << cds.Text("V");
        QCOMPARE(seen, QStringList({"a", "b", "c"}));
        cds.SetCurrentRow(1);
        cds.Delete();
        QCOMPARE(cds.RecordCount(), 2);
        QCOMPARE(cds.Text("V"), QStringLiteral("c"));
        cds.EmptyDataSet();
        QCOMPARE(cds.RecordCount(), 0);
        cds.First();
        QVERIFY(cds.Eof());
    }

    void fieldHooksChain() {
        // A copy field mirroring a field that is itself mirrored.
        MemDataSet cds;
        for (const char* f : {"R_Man", "OT01", "OT02"})
            cds.AddField(QLatin1String(f));
        cds.Open();
        cds.SetFieldChangeHook("R_Man",
                               [](MemDataSet& ds, const QString& f) { ds.SetValue("OT01", ds.Value(f)); });
        cds.SetFieldChangeHook("OT01",
                               [](MemDataSet& ds, const QString& f) { ds.SetValue("OT02", ds.Value(f)); });
        QSignalSpy changed(&cds, &MemDataSet::FieldChanged);
        cds.Append();
        cds.SetValue("r_man", "赵六");
        QCOMPARE(cds.Text("OT02"), QStringLiteral("赵六"));
        QCOMPARE(changed.size(), 3);
    }

    void modelShowsAndEdits() {
        MemDataSet cds;
        cds.AddField("ID", QMetaType::Int, true);
        cds.AddField("Man");
        cds.Open();
        MemDataSetModel model(&cds);
        model.SetColumns({"Man", "ID"}, {"联系人", "编号"});
        cds.Append();
        cds.SetValue("Man", "甲");
        cds.Append();
        cds.SetValue("Man", "乙");
        cds.Post();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("联系人"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("甲"));
        QVERIFY(model.setData(model.index(0, 0), "丙"));
        QCOMPARE(cds.CurrentRow(), 0);
        QCOMPARE(cds.Text("Man"), QStringLiteral("丙"));
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 1), 5));
    }
};

QTEST_MAIN(TestMemDataSet)
#include "tst_memdataset.moc"
