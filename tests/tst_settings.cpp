/*
 * Qt Test cases for the settings layer. They cover reading and writing config.ini through
 * readIniStr and writeIniStr, parsing with IniDoc, decoding legacy GB18030 text, message helpers
 * routed through a scripted seam, Options switches, and database settings taken from URLs or
 * config.ini. Most tests create a TestData first and then use the bare name "config.ini", so the
 * reads and writes hit the same file that TestData writes and reads back. Each test sets up its
 * own file, and databaseUrls gets its rows from databaseUrls_data.
 */
#include "AppError.h"
#include "DbSettings.h"
#include "IniDoc.h"
#include "ItemSettingsText.h"
#include "Messages.h"
#include "Options.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "TestData.h"
#include "TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Section and key names match without regard to case, ASCII blanks around keys and values are
    // trimmed, and lines with no '=' or starting with ';' are skipped.
    void readRules() {
        TestData data;
        // The lone "\r" after "[Option]" must end that line just as "\r\n" and "\n" do; otherwise
        // the section header would swallow the next key.
        data.writeFile("config.ini", "; written by hand\r\n"
                                     "orphan=before any section\n"
                                     "[Option]\r"
                                     "  Default  =  快递 A  \r\n"
                                     "no equals sign\n"
                                     ";PrintMan=commented\n"
                                     "PRINTMAN=张三\n"
                                     "printman=second\n"
                                     "Empty=\n");
        const QString f = QStringLiteral("config.ini");
        QCOMPARE(readIniStr(f, "option", "default", "x"), QStringLiteral("快递 A"));
        // Two keys differ only in case, and the first one in the file wins: PRINTMAN gives 张三, and
        // the later printman is ignored.
        QCOMPARE(readIniStr(f, "OPTION", "PrintMan", "x"), QStringLiteral("张三"));
        // A key present with nothing after '=' gives an empty string, not the default.
        QCOMPARE(readIniStr(f, "option", "Empty", "x"), QString(""));
        // A key above the first section header belongs to no section, so the default comes back.
        QCOMPARE(readIniStr(f, "option", "orphan", "def"), QStringLiteral("def"));
        QCOMPARE(readIniStr(f, "option", "missing", "OP2"), QStringLiteral("OP2"));
        QCOMPARE(readIniStr(f, "nosection", "default", "d"), QStringLiteral("d"));
        QCOMPARE(readIniStr("absent.ini", "option", "SaveBill", "Y"), QStringLiteral("Y"));
    }

    // Only ASCII blanks are trimmed, as Windows does: full-width spaces and no-break spaces
    // are part of a value (an indented label text, a saved value).
    void wideBlanksStay() {
        // The trailing space after the section header and the tab after LBL are ASCII blanks and
        // get trimmed; the U+3000 before LBL is not.
        const IniDoc doc = IniDoc::fromText(QStringLiteral("[S01_Label] \r\n Text = \u3000\u3000LBL\t\r\n"
                                                           "Nb=\u00A0x\u00A0\r\n"));
        QCOMPARE(doc.value("S01_Label", "Text"), QStringLiteral("\u3000\u3000LBL"));
        QCOMPARE(doc.value("S01_Label", "Nb"), QStringLiteral("\u00A0x\u00A0"));
        // Going through toText and back into ItemSettingsText keeps the wide spaces, and the
        // single S01 section gives exactly one item.
        const QList<ItemSettings> items = ItemSettingsText::parse(doc.toText());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().text, QStringLiteral("\u3000\u3000LBL"));
    }

    void legacyGbkFile() {
        TestData data;
        const QByteArray gbk =
            TextEncoding::encodeGb18030(QStringLiteral("[option]\r\ndefault=顺丰速运\r\nPrintMan=李四\r\n"));
        // This makes sure the sample bytes really take the non-UTF-8 path rather than passing as
        // UTF-8.
        QVERIFY(!TextEncoding::isValidUtf8(gbk));
        data.writeFile("config.ini", gbk);
        QCOMPARE(readIniStr("config.ini", "option", "default", ""), QStringLiteral("顺丰速运"));
        // Writing converts the whole file to UTF-8 and keeps the other keys.
        writeIniStr("config.ini", "option", "SaveBill", "N");
        // After the write the file is checked as raw bytes, then read again through readIniStr, so
        // both the encoding and the kept keys are tested.
        const QByteArray written = data.readFile("config.ini");
        QVERIFY(TextEncoding::isValidUtf8(written));
        QCOMPARE(readIniStr("config.ini", "option", "PrintMan", ""), QStringLiteral("李四"));
        QCOMPARE(readIniStr("config.ini", "option", "SaveBill", ""), QStringLiteral("N"));
    }

    void utf8WithBom() {
        TestData data;
        // The BOM must be skipped; left in, it would start the first line and "[option]" would not
        // be found.
        data.writeFile("config.ini", "\xEF\xBB\xBF[option]\ndefault=圆通\n");
        QCOMPARE(readIniStr("config.ini", "option", "default", ""), QStringLiteral("圆通"));
    }

    void writeKeepsLayout() {
        TestData data;
        // Writing to a file that does not exist creates it with CRLF endings and no BOM.
        writeIniStr("config.ini", "option", "default", "A");
        QCOMPARE(data.readFile("config.ini"), QByteArray("[option]\r\ndefault=A\r\n"));
        data.writeFile("config.ini", "[option]\n; keep me\ndefault=A\nSaveBill=Y\n\n[other]\nx=1\n");
        // The matching key is rewritten in place under the spelling given here, so "default=A"
        // becomes "DEFAULT=B". A new key goes after the last key of its section, before the blank
        // line, and a new section is added at the end after a blank line.
        writeIniStr("config.ini", "OPTION", "DEFAULT", "B");
        writeIniStr("config.ini", "option", "PrintMan", "王五");
        writeIniStr("config.ini", "new", "k", "v");
        QCOMPARE(QString::fromUtf8(data.readFile("config.ini")),
                 QStringLiteral("[option]\r\n; keep me\r\nDEFAULT=B\r\nSaveBill=Y\r\nPrintMan=王五\r\n\r\n"
                                "[other]\r\nx=1\r\n\r\n[new]\r\nk=v\r\n"));
    }

    void refusedWriteRaises() {
        TestData data;
        // A directory in the place of the file cannot be replaced, even by root.
        QVERIFY(QDir(data.dir()).mkdir("config.ini"));
        try {
            writeIniStr("config.ini", "option", "default", "A");
            // This is reached only if writeIniStr returns without throwing.
            QFAIL("no error raised");
        } catch (const AppError& e) {
            // Said in Chinese first, the routine's own words after it.
            QVERIFY2(
                e.text().startsWith(QStringLiteral("设置没有保存")) &&
                    e.text().contains(QStringLiteral("Unable to write to %1").arg(data.path("config.ini"))),
                qPrintable(e.text()));
        }
    }

    void messageBoxes() {
        ScriptedSeam seam;
        // askYesNo takes the answers in order: the first call gets true, the second gets false.
        seam.answers = {true, false};
        showInfo("保存成功");
        showWarning("联系人不能为空");
        QVERIFY(askYesNo("确定删除吗?"));
        QVERIFY(!askYesNo("确定删除吗?"));
        // Only showInfo and showWarning land in messages; questions are kept apart as
        // "caption|text".
        QCOMPARE(seam.messages.size(), 2);
        QCOMPARE(seam.messages[0].caption, QStringLiteral("信息"));
        QCOMPARE(seam.messages[0].kind, Seam::MsgKind::Info);
        QCOMPARE(seam.messages[1].caption, QStringLiteral("警告"));
        QCOMPARE(seam.messages[1].kind, Seam::MsgKind::Warning);
        QCOMPARE(seam.questions.first(), QStringLiteral("确认|确定删除吗?"));
    }

    // Each switch reads other text as it always has: "y" does not turn history on, "n"
    // turns split jobs off; a missing key is the declared default.
    void switchesReadAsDeclared() {
        TestData data;
        // With no config.ini every switch has its declared default: SaveHistory and SplitJobs on,
        // SnapGrid off, NewWaybill "OP2".
        QVERIFY(Options::SaveHistory.read());
        QVERIFY(Options::SplitJobs.read());
        QVERIFY(!Options::SnapGrid.read());
        QCOMPARE(Options::NewWaybill.read(), QStringLiteral("OP2"));
        // SaveHistory is stored under SaveBill and NewWaybill under NewDocType.
        data.writeFile("config.ini",
                       "[option]\r\nSaveBill=y\r\nSplitJobs=n\r\nSnapGrid=Y\r\nNewDocType=OP4\r\n");
        QVERIFY(!Options::SaveHistory.read());
        QVERIFY(!Options::SplitJobs.read());
        QVERIFY(Options::SnapGrid.read());
        QCOMPARE(Options::NewWaybill.read(), QStringLiteral("OP4"));
        Options::SaveHistory.write(true);
        QVERIFY(Options::SaveHistory.read());
        // Writing true stores an uppercase "Y".
        QVERIFY(data.readFile("config.ini").contains("SaveBill=Y"));
    }

    void decodeLegacy() {
        // Text round-tripped through GB18030 comes back unchanged, and plain ASCII reads the same
        // under either encoding.
        QCOMPARE(TextEncoding::decodeLegacy(TextEncoding::encodeGb18030(QStringLiteral("收件人"))),
                 QStringLiteral("收件人"));
        QCOMPARE(TextEncoding::decodeLegacy(QByteArray("plain ascii")), QStringLiteral("plain ascii"));
        QCOMPARE(TextEncoding::decodeLegacy(QStringLiteral("寄件人").toUtf8()), QStringLiteral("寄件人"));
        // GBK that is valid UTF-8 by chance; Latin-1 letters in UTF-8 stay UTF-8.
        QCOMPARE(TextEncoding::decodeLegacy(QByteArray("A\xD5\xAC")), QStringLiteral("A宅"));
        QCOMPARE(TextEncoding::decodeLegacy(QStringLiteral("Café 10×15").toUtf8()),
                 QStringLiteral("Café 10×15"));
    }

    // The shared database named on the command line or in config.ini.
    void databaseUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("parsed"); // user|host|port|name, empty: refused
        QTest::newRow("full") << "postgresql://shop@db.local:5433/corvane"
                              << "shop|db.local|5433|corvane";
        QTest::newRow("default port") << "postgres://shop@10.0.0.5/waybills"
                                      << "shop|10.0.0.5|5432|waybills";
        // The percent-encoded host is decoded into a socket directory path.
        QTest::newRow("socket directory") << "postgresql://postgres@%2Fvar%2Frun%2Fpostgresql:5432/t1"
                                          << "postgres|/var/run/postgresql|5432|t1";
        QTest::newRow("IPv6") << "postgresql://a@[::1]:5432/d"
                              << "a|::1|5432|d";
        // A URL with no user gives an empty user, and a missing port becomes 5432.
        QTest::newRow("no user") << "postgresql://host/d"
                                 << "|host|5432|d";
        QTest::newRow("password refused") << "postgresql://shop:secret@db/corvane"
                                          << "";
        QTest::newRow("no database") << "postgresql://shop@db/"
                                     << "";
        QTest::newRow("port out of range") << "postgresql://shop@db:70000/d"
                                           << "";
        QTest::newRow("other scheme") << "mysql://shop@db/d"
                                      << "";
        QTest::newRow("a path") << "/home/shop/DB.db"
                                << "";
    }
    void databaseUrls() {
        QFETCH(QString, url);
        QFETCH(QString, parsed);
        const std::optional<DbSettings> s = DbSettings::fromUrl(url);
        // A URL is accepted exactly when its row expects a parse.
        QCOMPARE(s.has_value(), !parsed.isEmpty());
        if (!s)
            return;
        // All four fields are joined with '|' so one comparison checks them together.
        QCOMPARE(QStringList({s->user, s->host, QString::number(s->port), s->name}).join('|'), parsed);
        const std::optional<DbSettings> again = DbSettings::fromUrl(s->url()); // written back as it was read
        QVERIFY2(again, qPrintable(s->url()));
        QCOMPARE(QStringList({again->user, again->host, QString::number(again->port), again->name}).join('|'),
                 parsed);
    }

    void databaseInConfig() {
        TestData data;
        QVERIFY(!DbSettings::fromConfig().isPostgres()); // no section: the station's own file
        data.writeFile("config.ini",
                       "[database]\r\nDriver=psql\r\nHost=db.local\r\nPort=x\r\nName=shop\r\nUser=clerk\r\n");
        const DbSettings s = DbSettings::fromConfig();
        QVERIFY(s.isPostgres());
        QCOMPARE(QStringList({s.host, QString::number(s.port), s.name, s.user}),
                 QStringList({"db.local", "5432", "shop", "clerk"}));
        // An override beats config.ini in current(); clearing it with nullopt brings back the
        // configured database.
        DbSettings::setOverride(DbSettings::fromUrl("postgresql://u@h/other"));
        QCOMPARE(DbSettings::current().name, QStringLiteral("other"));
        DbSettings::setOverride(std::nullopt);
        QCOMPARE(DbSettings::current().name, QStringLiteral("shop"));
    }
};

// The tests run without a GUI application, and the moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
