#include "PostCode.h"
#include "TaobaoAddress.h"

#include <QTest>

class TestAddressParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields"); // man, mobile, tel, A, postcode, S, X, Z
        const QStringList none(8, QString());
        QTest::newRow("five parts") << "张三，13800138000，010-12345678，北京市 北京市 朝阳区 建国路88号，100022"
                                    << QStringList{"张三", "13800138000", "010-12345678", "建国路88号", "100022",
                                                   "北京市", "北京市", "朝阳区"};
        QTest::newRow("four parts") << "李四，13900000000，浙江省 杭州市 西湖区 文三路1号 2幢，310000"
                                    << QStringList{"李四", "13900000000", "", "文三路1号 2幢", "310000", "浙江省",
                                                   "杭州市", "西湖区"};
        QTest::newRow("address without blanks") << "王五，139，上海市浦东新区世纪大道1号，200120"
                                                << QStringList{"王五", "139", "", "上海市浦东新区世纪大道1号",
                                                               "200120", "", "", ""};
        QTest::newRow("double blank") << "赵六，137，广东省  深圳市 南山路，518000"
                                      << QStringList{"赵六", "137", "", "南山路", "518000", "广东省", "", "深圳市"};
        QTest::newRow("trimmed address, other parts as they stand")
            << " 孙七 ，136，  江苏省 南京市 \t，210000"
            << QStringList{" 孙七 ", "136", "", "南京市", "210000", "江苏省", "", ""};
        QTest::newRow("line breaks joined") << "周八，135，\r\n四川省 成都市 武侯区 一环路，610000"
                                            << QStringList{"周八", "135", "", "一环路", "610000", "四川省", "成都市",
                                                           "武侯区"};
        QTest::newRow("trailing full-width comma") << "张三，138，北京 东城，100000，" << none;
        QTest::newRow("ordinary commas") << "张三,138,010,北京 东城,100000" << none;
        QTest::newRow("two commas") << "张三，138，北京" << none;
        QTest::newRow("empty") << "" << none;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        const TaobaoAddress a = TaobaoAddress::Parse(text);
        QCOMPARE(QStringList({a.man, a.mobile, a.tel, a.address, a.postCode, a.province, a.city, a.town}), fields);
        QCOMPARE(a.parsed, !fields[0].isEmpty());
    }

    void spacing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QString>("spaced");
        QTest::newRow("3") << "100022" << 3 << "1   0   0   0   2   2";
        QTest::newRow("0") << "100022" << 0 << "100022";
        QTest::newRow("blanks removed first") << "10 00 22" << 1 << "1 0 0 0 2 2";
        QTest::newRow("empty") << "" << 3 << "";
    }
    void spacing()
    {
        QFETCH(QString, code);
        QFETCH(int, spacing);
        QFETCH(QString, spaced);
        QCOMPARE(PostCode::Space(code, spacing), spaced);
        if (code == "100022" && spacing == 3)
            QCOMPARE(spaced.size(), 21);
    }
};

QTEST_GUILESS_MAIN(TestAddressParse)
#include "tst_addressparse.moc"
