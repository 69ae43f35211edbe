/*
 * Tests ItemSettingsText, which writes item settings as sectioned key=value text, parses such text
 * back into ItemSettings, and merges changed items into the stored text they came from. The tests
 * check four things: the exact text written for each item type, values surviving a write and
 * parse, how lenient the reader is with hand-made, odd or legacy-encoded text, and that merge
 * leaves unchanged bytes as stored. The write and merge checks compare through write output, so
 * parse and write must stay each other's inverse on write's own text.
 */
#include "ItemSettingsText.h"
#include "TextEncoding.h"

#include <QTest>

namespace {

// Sets every field to a non-default value, so each key in the written text shows the item's own
// value rather than a default; top is negative to check that signs survive.
ItemSettings styled(const QString& type, const QString& section) {
    ItemSettings it;
    it.type = type;
    it.section = section;
    it.width = 120;
    it.height = 24;
    it.top = -3;
    it.left = 40;
    it.tabOrder = 5;
    it.alignment = QStringLiteral("R");
    it.fontName = QStringLiteral("宋体");
    it.fontSize = 14;
    it.fontColor = 255;
    it.color = -16777211;
    it.bold = true;
    it.underline = true;
    it.dataType = 1;
    it.autoTypeID = 7;
    it.text = QStringLiteral("固定");
    it.fieldCopy = QStringLiteral("R_Man");
    it.barShowText = QStringLiteral("Y");
    it.barZoom = 1.5;
    return it;
}

} // namespace

class TestItemSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Entry and tick box write the same layout. A label writes an empty FieldName and TabOrder 0
    // even though the item has both set. An image writes a fixed default font block and DataType 4
    // in place of the item's styling. Each block ends with CRLF and one blank line.
    void writesEachTypeExactly_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        // The key is spelled "Font.Color =" with a blank before the equals sign, and the expected
        // text keeps it. IsI and IsA are N because styled sets neither.
        const QString fontBlock =
            "Font.Alignment=R\r\nFont.Name=宋体\r\nFont.Size=14\r\nFont.Color =255\r\n"
            "Color=-16777211\r\nFont.IsB=Y\r\nFont.IsI=N\r\nFont.IsU=Y\r\nFont.IsA=N\r\n";
        const QString bounds = "Width=120\r\nHeight=24\r\nTop=-3\r\nLeft=40\r\n";
        const QString tail = "FieldCopy=R_Man\r\nBarShowText=Y\r\nBarZoom=1.5\r\n\r\n";
        QTest::newRow("entry") << "E"
                               << "[S01_R_Tel]\r\n" + bounds + "FieldName=R_Tel\r\nType=E\r\nTabOrder=5\r\n" +
                                      fontBlock + "DataType=1\r\nAutoTypeID=7\r\nText=固定\r\n" + tail;
        QTest::newRow("tick box") << "C"
                                  << "[S01_R_Tel]\r\n" + bounds +
                                         "FieldName=R_Tel\r\nType=C\r\nTabOrder=5\r\n" + fontBlock +
                                         "DataType=1\r\nAutoTypeID=7\r\nText=固定\r\n" + tail;
        // A label's Text stands after TabOrder; its DataType 1 is kept, tab order is 0.
        QTest::newRow("label") << "L"
                               << "[S01_R_Tel]\r\n" + bounds +
                                      "FieldName=\r\nType=L\r\nTabOrder=0\r\nText=固定\r\n" + fontBlock +
                                      "DataType=1\r\nAutoTypeID=7\r\n" + tail;
        QTest::newRow("image")
            << "I"
            << "[S01_R_Tel]\r\n" + bounds +
                   "FieldName=\r\nType=I\r\nTabOrder=0\r\nFont.Alignment=L\r\nFont.Name=\r\n"
                   "Font.Size=8\r\nFont.Color =8\r\nColor=8\r\nFont.IsB=N\r\nFont.IsI=N\r\n"
                   "Font.IsU=N\r\nFont.IsA=N\r\nDataType=4\r\nAutoTypeID=7\r\nText=固定\r\n" +
                   tail;
    }
    // fieldName is set after styled, so the label and image rows prove FieldName is written empty
    // for those types even when the item has one.
    void writesEachTypeExactly() {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        ItemSettings it = styled(type, QStringLiteral("S01_R_Tel"));
        it.fieldName = QStringLiteral("R_Tel");
        QCOMPARE(ItemSettingsText::write({it}), expected);
    }

    // Three items of different types go through one text, so section boundaries are tested too,
    // not just single blocks.
    void roundTripKeepsValues() {
        ItemSettings entry = styled("E", "S01_R_Man");
        entry.fieldName = "R_Man";
        entry.color = 0xC1D6FF;
        ItemSettings label = styled("L", "S01_Label");
        label.dataType = 0;
        label.color = 0xFFFFFF; // system colours are not read back, so the round trip uses a plain one
        ItemSettings image = styled("I", "S01_Image");
        image.text = "/home/shop/logo.jpg";
        // This text is used twice: first parsed, then compared against the text written again from
        // what was parsed.
        const QString text = ItemSettingsText::write({entry, label, image});
        const QList<ItemSettings> back = ItemSettingsText::parse(text);
        QCOMPARE(back.size(), 3);
        const ItemSettings& e = back[0];
        QCOMPARE(e.section, QStringLiteral("S01_R_Man"));
        QCOMPARE(e.fieldName, QStringLiteral("R_Man"));
        QCOMPARE(QList<int>({e.left, e.top, e.width, e.height, e.tabOrder}),
                 QList<int>({40, -3, 120, 24, 5}));
        QCOMPARE(e.alignment, QStringLiteral("R"));
        QCOMPARE(e.fontName.value_or(""), QStringLiteral("宋体"));
        QCOMPARE(e.fontSize.value_or(0), 14);
        QCOMPARE(e.fontColor.value_or(0), 255);
        QCOMPARE(e.color.value_or(0), 0xC1D6FF);
        QVERIFY(e.bold && !e.italic && e.underline && !e.strikeOut);
        QCOMPARE(e.dataType, 1);
        QCOMPARE(e.autoTypeID, 7);
        QCOMPARE(e.fieldCopy, QStringLiteral("R_Man"));
        QCOMPARE(e.barShowText, QStringLiteral("Y"));
        QCOMPARE(e.barZoom, 1.5);
        QCOMPARE(back[1].dataType, 3); // a label saved with data type 0
        QCOMPARE(back[1].text, QStringLiteral("固定"));
        QCOMPARE(back[2].dataType, 4);
        QCOMPARE(back[2].text, QStringLiteral("/home/shop/logo.jpg"));
        // Writing what was parsed must give the same characters back, so nothing read is lost or
        // reformatted on a second save.
        QCOMPARE(ItemSettingsText::write(back), text);
    }

    // BarZoom is written in shortest decimal form: 1.0 gives "1", and 2.25 keeps both decimals
    // with no trailing zeros.
    void barZoomFormat_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("line");
        QTest::newRow("1.0") << 1.0 << "BarZoom=1\r\n";
        QTest::newRow("1.5") << 1.5 << "BarZoom=1.5\r\n";
        QTest::newRow("0.1") << 0.1 << "BarZoom=0.1\r\n";
        QTest::newRow("2.25") << 2.25 << "BarZoom=2.25\r\n";
    }
    void barZoomFormat() {
        QFETCH(double, zoom);
        QFETCH(QString, line);
        ItemSettings it;
        it.section = "S01_BillNo";
        it.barZoom = zoom;
        // Only the BarZoom line is checked, so the rest of the default item's block does not
        // matter here.
        QVERIFY(ItemSettingsText::write({it}).contains(line));
    }

    // The text mixes lone CR, lone LF and CRLF, blanks around keys and values, a line before any
    // section, a ';' line and a line without '='. Parse must skip or tolerate all of them. The ";
    // Height=999" line must not count, so Height stays 20.
    void readRules() {
        const QString text = "garbage before sections\r\n"
                             "[S01_R_Man]\r"
                             "  Width = 80 \n"
                             "; Height=999\n"
                             "Height=20\r\n"
                             "FieldName=R_Man\r\n"
                             "Font.Color =255\r\n"
                             "Color=-16777201\r\n"
                             "Font.Alignment=c\r\n"
                             "Font.IsB=y\r\n"
                             "Font.IsI=Y\r\n"
                             "Font.Size=0\r\n"
                             "this line has no equals\r\n"
                             "[S01_Label]\r\n"
                             "TYPE=L\r\n"
                             "[S02_R_Man]\r\n"
                             "Type=e\r\n"
                             "[S01_X]\r\n"
                             "Type=Q\r\n"
                             "[S01_Image]\r\n"
                             "type=I\r\n"
                             "Width=abc\r\n"
                             "BarZoom=x\r\n"
                             "[S01_CK01]\r\n"
                             "Type=C\r\n"
                             "FieldName=CK01\r\n"
                             "DataType=$10\r\n";
        // Key names match in any case ("TYPE", "type"), but a Type value must be one of the item
        // letters. "e" and "Q" drop their whole section, while alignment "c" is upper-cased and
        // IsB "y" reads as false.
        const QList<ItemSettings> items = ItemSettingsText::parse(text);
        QCOMPARE(items.size(), 4); // "e" and "Q" are not item types
        const ItemSettings& e = items[0];
        QCOMPARE(e.type, QStringLiteral("E")); // missing Type reads as an entry field
        QCOMPARE(e.width, 80);
        QCOMPARE(e.height, 20);
        QCOMPARE(e.top, 0);
        QCOMPARE(e.fontColor.value_or(-1), 255);
        QCOMPARE(e.color.value_or(0), -16777201); // a system colour, kept to be saved again
        QVERIFY(!e.fontSize.has_value());         // 0: the template's font size
        QVERIFY(!e.fontName.has_value());
        QCOMPARE(e.alignment, QStringLiteral("C"));
        QVERIFY(!e.bold);
        QVERIFY(e.italic);
        QCOMPARE(e.text, QString());
        // Keys that are absent take defaults: BarShowText N and BarZoom 1.0.
        QCOMPARE(e.barShowText, QStringLiteral("N"));
        QCOMPARE(e.barZoom, 1.0);

        QCOMPARE(items[1].section, QStringLiteral("S01_Label"));
        QCOMPARE(items[1].type, QStringLiteral("L"));
        // A label with no Text key reads with the default text shown and DataType 0, unlike the
        // round trip, where DataType 0 comes back as 3.
        QCOMPARE(items[1].text, QStringLiteral("文本"));
        QCOMPARE(items[1].dataType, 0);

        QCOMPARE(items[2].type, QStringLiteral("I"));
        // Values that are not numbers fall back to defaults: Width 0 and BarZoom 1.0.
        QCOMPARE(items[2].width, 0);
        QCOMPARE(items[2].dataType, 4);
        QCOMPARE(items[2].barZoom, 1.0);

        QCOMPARE(items[3].type, QStringLiteral("C"));
        // "$10" is read as hexadecimal, giving 16.
        QCOMPARE(items[3].dataType, 16);
    }

    // Font.Color -1 gives no font colour at all, while Color 0 is stored as a value.
    void negativeColoursIgnored() {
        const auto items = ItemSettingsText::parse("[S01_R_A]\nFont.Color=-1\nColor=0\n");
        QCOMPARE(items.size(), 1);
        QVERIFY(!items[0].fontColor.has_value());
        QCOMPARE(items[0].color.value_or(-1), 0); // kept as stored; shown only above zero
    }

    // The text is turned into GB18030 bytes and read back through decodeLegacy, so Chinese values
    // must survive the legacy decoding before parse. The blank line between sections must not
    // break the split into items.
    void legacyGbkText() {
        const QByteArray gbk =
            TextEncoding::encodeGb18030(QStringLiteral("[S01_Label]\r\nType=L\r\nText=到付\r\nFont.Name="
                                                       "宋体\r\n\r\n[S01_R_Man]\r\nFieldName=R_Man\r\n"));
        const auto items = ItemSettingsText::parse(TextEncoding::decodeLegacy(gbk));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].text, QStringLiteral("到付"));
        QCOMPARE(items[0].fontName.value_or(""), QStringLiteral("宋体"));
        QCOMPARE(items[1].fieldName, QStringLiteral("R_Man"));
    }

    // A changed template written over the text it was read from: what an item did not
    // change stays as stored, byte for byte; no section gains a key it never had.
    void mergeKeepsWhatDidNotChange_data() {
        // Each row is a stored text and the exact text merge must produce from it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // Each change is made to the first item read (see mergeKeepsWhatDidNotChange).
        const QString sparse = "[S01_R_Man]\r\nLeft=10\r\nTop=5\r\nFieldName=R_Man\r\n\r\n"
                               "[S01_Label]\nType=L\nText=到付\n\n";
        // Only the Left line changes. The label block keeps its lone-LF line endings, and the mix
        // of CRLF and LF is kept byte for byte.
        QTest::newRow("moved: Left in place, the label's line ends kept")
            << sparse
            << "[S01_R_Man]\r\nLeft=11\r\nTop=5\r\nFieldName=R_Man\r\n\r\n[S01_Label]\nType=L\nText=到付\n\n";
        QTest::newRow("a key spelled with a blank keeps its spelling")
            << "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\nFont.Color =255\r\n\r\n"
            << "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=11\r\nFont.Color =255\r\n\r\n";
        // [Carrier] has Type T, so parse gives no item for it, yet merge keeps it untouched. The
        // R_Tel item is left out of the merge list, so its section is dropped.
        QTest::newRow("a section of another type stays, a deleted item goes")
            << "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\n\r\n[Carrier]\r\nType=T\r\nName=x\r\n\r\n"
               "[S01_R_Tel]\r\nFieldName=R_Tel\r\n\r\n"
            << "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=11\r\n\r\n[Carrier]\r\nType=T\r\nName=x\r\n\r\n";
    }
    // merge takes pairs of the section's name in the stored text and the item to write there.
    // Items missing from the list lose their sections.
    void mergeKeepsWhatDidNotChange() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QList<ItemSettings> items = ItemSettingsText::parse(stored);
        items[0].left += 1;
        // Only in the third row is the second parsed item R_Tel, because [Carrier] is not an item,
        // so only that row removes one.
        if (items.size() > 1 && items[1].fieldName == "R_Tel")
            items.removeLast();
        QList<std::pair<QString, ItemSettings>> named;
        for (const ItemSettings& it : items)
            named.append({it.section, it});
        QCOMPARE(ItemSettingsText::merge(stored, named), expected);
    }

    // Whatever changes, the merged text reads back as the items: keys set, added and taken
    // out, sections renamed, a new item written whole.
    void mergeReadsBackAsTheItems() {
        // The stored text has keys (BarKind, AutoShrink) whose values the test clears or changes,
        // and a section that gets renamed.
        const QString stored = "[S03_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\nBarKind=QR\r\n\r\n"
                               "[S01_Label]\r\nType=L\r\nText=到付\r\nAutoShrink=N\r\n\r\n";
        QList<ItemSettings> items = ItemSettingsText::parse(stored);
        items[0].section = "S01_R_Man"; // named anew on saving
        items[0].barKind.clear();
        items[0].fontName = "黑体";
        items[0].addressRegion = "Boxes";
        items[1].autoShrink = true;
        items[1].rotate = 90;
        items[1].text = "寄付";
        ItemSettings added = styled("E", "S01_R_Tel");
        added.fieldName = "R_Tel";
        items << added;
        // The first element of each pair is the old section name, so merge can find a renamed
        // item's stored block. An empty name marks a new item, which is written whole.
        const QString merged = ItemSettingsText::merge(
            stored, {{"S03_R_Man", items[0]}, {"S01_Label", items[1]}, {QString(), items[2]}});
        // The comparison goes through write, so every field of every item is compared at once,
        // whatever the merged text's layout.
        QCOMPARE(ItemSettingsText::write(ItemSettingsText::parse(merged)), ItemSettingsText::write(items));
        // The header takes the new name, the existing lines stay in order, and the new Font.Name
        // line follows the last kept key.
        QVERIFY(merged.startsWith("[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=10\r\nFont.Name=黑体\r\n"));
        const QString kept = merged.left(merged.indexOf("[S01_R_Tel]"));
        // Only the text before the new item is checked. The existing sections must end up with no
        // BarKind, AutoShrink or Font.Size key.
        QVERIFY(!kept.contains("BarKind") && !kept.contains("AutoShrink") && !kept.contains("Font.Size"));

        // Texts other programs and hands wrote: odd headers, comments, keys twice, lone CR
        // and LF, junk lines; whatever the text, the merged one reads back as the items.
        const QStringList pieces{"[S01_R_Man]",
                                 "[ S02_R_A ] ;地址",
                                 "FieldName=R_Man",
                                 "FieldName = R_A",
                                 "Left=5",
                                 "left=7",
                                 "Font.Color =255",
                                 "; a comment",
                                 "junk",
                                 "[Other]",
                                 "Type=X",
                                 "Font.Name=",
                                 "Text=a=b",
                                 "",
                                 "[S01_Label",
                                 "Type=L"};
        // A fixed seed with a linear congruential step makes all 200 random texts the same on
        // every run, so a failure can be repeated.
        quint32 seed = 20261214;
        for (int round = 0; round < 200; ++round) {
            QString text;
            // Each text has 2 to 13 lines.
            const int lines = 2 + int(seed % 12);
            for (int i = 0; i < lines; ++i) {
                seed = seed * 1664525u + 1013904223u;
                // Bits from the 8th up choose the piece, and the value modulo 3 chooses LF, CR or
                // CRLF, so line endings vary inside one text.
                text += pieces[(seed >> 8) % pieces.size()] + (seed % 3 == 0   ? "\n"
                                                               : seed % 3 == 1 ? "\r"
                                                                               : "\r\n");
            }
            QList<ItemSettings> read = ItemSettingsText::parse(text);
            QList<std::pair<QString, ItemSettings>> named;
            for (qsizetype i = 0; i < read.size(); ++i) {
                named.append({read[i].section, read[i]});
                // Every other item is changed, so both untouched and changed sections go through
                // merge in the same text.
                if (i % 2 == 0) {
                    named.last().second.left += 3;
                    named.last().second.fontSize = 9;
                }
            }
            QList<ItemSettings> wanted;
            for (const auto& [name, item] : named)
                wanted << item;
            // However odd the input, reading the merged text must give exactly the listed items.
            QCOMPARE(ItemSettingsText::write(ItemSettingsText::parse(ItemSettingsText::merge(text, named))),
                     ItemSettingsText::write(wanted));
        }
    }
};

// Runs the test class without needing a display, as a plain console program.
QTEST_GUILESS_MAIN(TestItemSettings)
#include "tst_itemsettings.moc"
