/*
 * Checks the field catalogue and its helpers with Qt Test. It compares the catalogue's 101 entries
 * with the Bills columns and looks up each key's caption, group, pick kind, system flag and item
 * type. It also covers finding a key from its caption, numbered item names, stripping the item
 * prefix, and WaybillTemplate's centimetre, pixel and millimetre conversions. Each data-driven
 * case pairs a _data slot, which declares columns and rows, with the slot of the same name that
 * fetches them, and every row runs once. No window or database is used, so the GUI-less main runs
 * it.
 */
#include "FieldCatalog.h"
#include "ItemNames.h"
#include "Schema.h"
#include "WaybillTemplate.h"

#include <QTest>

class TestCatalog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueMatchesBillsColumns() {
        const auto& entries = FieldCatalog::entries();
        QCOMPARE(entries.size(), 101);
        QCOMPARE(entries.first().key, QStringLiteral("S_Man"));
        // Index 16 must be R_City, which pins the catalogue's order and not only its contents.
        QCOMPARE(entries[16].key, QStringLiteral("R_City"));
        QCOMPARE(entries.last().key, QStringLiteral("T_SS"));
        QStringList keys;
        for (const auto& e : entries)
            keys << e.key;
        QStringList bills = Schema::billsFieldKeys();
        QCOMPARE(bills.size(), 101);
        // Both lists are sorted before they are compared, so their order may differ, but each key
        // must appear in both the same number of times.
        keys.sort();
        bills.sort();
        QCOMPARE(keys, bills);
    }

    void lookups_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("itemType");
        QTest::newRow("R_Man") << "R_Man"
                               << "收件人"
                               << "RCV"
                               << "R" << false << "E";
        // A lower-case key still finds R_Comp's entry, so every lookup ignores case.
        QTest::newRow("lower case") << "r_comp"
                                    << "收件(公司)"
                                    << "RCV"
                                    << "R" << false << "E";
        QTest::newRow("R_Tel") << "R_Tel"
                               << "收件(电话)"
                               << "RCV"
                               << "" << false << "E";
        QTest::newRow("S_Comp") << "S_Comp"
                                << "寄件(公司)"
                                << "SEND"
                                << "S" << false << "E";
        QTest::newRow("S_PostCode") << "S_PostCode"
                                    << "寄件(区号)"
                                    << "SEND"
                                    << "" << false << "E";
        QTest::newRow("BillBarCode") << "BillBarCode"
                                     << "运单条码"
                                     << "DOC"
                                     << "" << false << "E";
        QTest::newRow("OT10") << "OT10"
                              << "自定义10"
                              << "USER"
                              << "" << false << "E";
        QTest::newRow("OT11") << "OT11"
                              << "备注01"
                              << "USER"
                              << "" << false << "E";
        // The tick-box key is the only row in this table with item type C; every other known key
        // here is E.
        QTest::newRow("CK05") << "CK05"
                              << "勾选05"
                              << "CK"
                              << "" << false << "C";
        QTest::newRow("CD02") << "CD02"
                              << "邮编02"
                              << "POST"
                              << "P" << false << "E";
        QTest::newRow("CD04") << "CD04"
                              << "条码01"
                              << "DOC"
                              << "" << false << "E";
        QTest::newRow("PrintMan") << "PrintMan"
                                  << "[操作人]"
                                  << "SYS"
                                  << "" << true << "E";
        QTest::newRow("T_HH") << "T_HH"
                              << "[时]"
                              << "SYS"
                              << "" << true << "E";
        QTest::newRow("SendMan") << "SendMan"
                                 << "发货人签名"
                                 << "DOC"
                                 << "" << false << "E";
        // An unknown key gives empty strings, false and a null find(), which the ternary in
        // lookups turns into an empty item type.
        QTest::newRow("unknown") << "Nope"
                                 << ""
                                 << ""
                                 << "" << false << "";
    }
    void lookups() {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(QString, pick);
        QFETCH(bool, system);
        QFETCH(QString, itemType);
        QCOMPARE(captionOf(key), caption);
        QCOMPARE(groupOf(key), group);
        QCOMPARE(pickKindOf(key), pick);
        QCOMPARE(isSystemField(key), system);
        const auto* e = FieldCatalog::find(key);
        // find() may return null, so the item type is only read when an entry exists.
        QCOMPARE(e ? e->itemType() : QString(), itemType);
    }

    void keyOfCaption() {
        // keyOfCaption matches the whole caption, which is why the longer sender caption
        // containing 备注01 does not compete.
        QCOMPARE(::keyOfCaption(QStringLiteral("勾选05")), QStringLiteral("CK05"));
        // "备注01" is a caption of OT11 only; the sender remark reads "寄件(备注01)".
        QCOMPARE(::keyOfCaption(QStringLiteral("备注01")), QStringLiteral("OT11"));
        QCOMPARE(::keyOfCaption(QStringLiteral("[操作人]")), QStringLiteral("PrintMan"));
        // A caption found nowhere gives a null QString.
        QCOMPARE(::keyOfCaption(QStringLiteral("无此字段")), QString());
    }

    void newName() {
        ItemNames names;
        // Each base name has its own counter, padded to two digits: three Labels give S01 to S03,
        // the six loop calls reach S09, so the next one is S10.
        QCOMPARE(names.newName("Label"), QStringLiteral("S01_Label"));
        QCOMPARE(names.newName("Label"), QStringLiteral("S02_Label"));
        QCOMPARE(names.newName("Label"), QStringLiteral("S03_Label"));
        for (int i = 4; i < 10; ++i)
            names.newName("Label");
        QCOMPARE(names.newName("Label"), QStringLiteral("S10_Label"));
        QCOMPARE(names.newName("R_Man"), QStringLiteral("S01_R_Man"));
        // R_Man and r_man share one counter, yet each name keeps the case it was given.
        QCOMPARE(names.newName("r_man"), QStringLiteral("S02_r_man"));
        QCOMPARE(names.newName("R_Man"), QStringLiteral("S03_R_Man"));
        // clear() resets every counter, so both Label and R_MAN start again at S01.
        names.clear();
        QCOMPARE(names.newName("Label"), QStringLiteral("S01_Label"));
        QCOMPARE(names.newName("R_MAN"), QStringLiteral("S01_R_MAN"));
    }

    void stripItemPrefix_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        // Only an upper-case S, exactly two digits and an underscore, followed by at least one
        // more character, are stripped; S100_, s01_ and a bare S01_ come back unchanged.
        QTest::newRow("field") << "S01_R_Man"
                               << "R_Man";
        QTest::newRow("two digits") << "S12_OT01"
                                    << "OT01";
        QTest::newRow("label") << "S01_Label"
                               << "Label";
        QTest::newRow("three digits") << "S100_R_Man"
                                      << "S100_R_Man";
        QTest::newRow("four characters") << "S01_"
                                         << "S01_";
        QTest::newRow("lower-case s") << "s01_R_Man"
                                      << "s01_R_Man";
        QTest::newRow("no prefix") << "R_Man"
                                   << "R_Man";
        QTest::newRow("empty") << ""
                               << "";
    }
    void stripItemPrefix() {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QCOMPARE(::stripItemPrefix(name), base);
    }

    void units_data() {
        QTest::addColumn<double>("cm");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("mm");
        // The rows fit 38 pixels per centimetre, truncated: 12.7 cm is 482.6, so 482 px, and 0.1
        // cm is 3.8, so 3 px.
        QTest::newRow("20 cm") << 20.0 << 760 << 200;
        QTest::newRow("15 cm") << 15.0 << 570 << 150;
        QTest::newRow("23.5 cm") << 23.5 << 893 << 235;
        QTest::newRow("12.7 cm") << 12.7 << 482 << 126;
        QTest::newRow("0.1 cm floors") << 0.1 << 3 << 0;
    }
    void units() {
        QFETCH(double, cm);
        QFETCH(int, px);
        QFETCH(int, mm);
        QCOMPARE(WaybillTemplate::cmToPixels(cm), px);
        // Millimetres come from the truncated pixels at 3.8 px per mm, not from the centimetres:
        // 482 / 3.8 = 126.8 gives 126, not 127, and 3 px gives 0.
        QCOMPARE(WaybillTemplate::pixelsToMm(px), mm);
    }
};

QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
