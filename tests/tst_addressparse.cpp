/*
 * Checks how pasted order text becomes recipient fields. PastedAddress::parse splits one order
 * into name, mobile, landline, province, city, district, street address and postcode; PhoneNumbers
 * normalises single numbers; splitOrders cuts a paste into orders; PostCode::space spreads a
 * postcode. Data-driven slots give each case a row, and the matching slot compares the result.
 * Other slots chain splitOrders into parse as a paste is handled, and one feeds random line mixes
 * to show that no line is lost.
 */
#include "PastedAddress.h"
#include "PastedOrders.h"
#include "PhoneNumbers.h"
#include "PostCode.h"

#include <QTest>

class TestAddressParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Forms as buyers and order pages give them. Columns: man, mobile, tel, S, X, Z, A, postcode.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        // Each fields list has eight entries, in the column order that parse compares.
        const auto row = [](const char* name, const QString& text, const QStringList& fields) {
            QTest::newRow(name) << text << fields;
        };
        const QString hz = QStringLiteral("浙江省"), hzc = QStringLiteral("杭州市");
        // The marketplace's comma form: the address split at its blanks, as it always was.
        row("comma form, five parts",
            "张三，13800138000，010-12345678，北京市 北京市 朝阳区 建国路88号，100022",
            {"张三", "13800138000", "010-12345678", "北京市", "北京市", "朝阳区", "建国路88号", "100022"});
        // Past the first three pieces, the address keeps its blank: "文三路1号 2幢" stays one street
        // address.
        row("comma form, four parts", "李四，13900000000，浙江省 杭州市 西湖区 文三路1号 2幢，310000",
            {"李四", "13900000000", "", hz, hzc, "西湖区", "文三路1号 2幢", "310000"});
        row("comma form, address without blanks", "王五，13900000000，上海市浦东新区世纪大道1号，200120",
            {"王五", "13900000000", "", "上海市", "上海市", "浦东新区", "世纪大道1号", "200120"});
        // With a double blank the district stays empty and 南山路 becomes the street, not the
        // district.
        row("comma form, double blank", "赵六，13700000000，广东省  深圳市 南山路，518000",
            {"赵六", "13700000000", "", "广东省", "深圳市", "", "南山路", "518000"});
        // The name keeps its surrounding blanks, while the address part is trimmed until no
        // district or street remains.
        row("comma form, only the address trimmed", " 孙七 ，13600000000，  江苏省 南京市 \t，210000",
            {" 孙七 ", "13600000000", "", "江苏省", "南京市", "", "", "210000"});
        // A line break inside a field does not end the comma form.
        row("comma form over two lines", "周八，13500000000，\r\n四川省 成都市 武侯区 一环路，610000",
            {"周八", "13500000000", "", "四川省", "成都市", "武侯区", "一环路", "610000"});
        // Without a postcode part, the address is still divided by division names, and the
        // postcode stays empty.
        row("comma form, three parts", "陈九，13800138000，浙江省杭州市西湖区文三路1号",
            {"陈九", "13800138000", "", hz, hzc, "西湖区", "文三路1号", ""});
        // An extra comma inside the address joins both pieces with one blank.
        row("comma form, a comma inside the address",
            "张三，13800138000，浙江省杭州市西湖区文三路1号，3幢，310000",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路1号 3幢", "310000"});
        // A landline in the mobile's place moves to the landline box.
        row("comma form, a landline for the mobile",
            "张三，0571-88886666，浙江省杭州市西湖区文三路1号，310000",
            {"张三", "", "0571-88886666", hz, hzc, "西湖区", "文三路1号", "310000"});
        // A landline glued to the front of the address is cut off and stored apart.
        row("comma form, a comma left out before the address",
            "张三，13800138000，0571-88886666浙江省 杭州市 西湖区 文三路1号，310000",
            {"张三", "13800138000", "0571-88886666", hz, hzc, "西湖区", "文三路1号", "310000"});
        // A long leading number is dropped, and the remaining parts still fill their boxes.
        row("an order number first is no comma form",
            "3712345678901234567，张三，13800138000，浙江省杭州市西湖区文三路1号，310000",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路1号", "310000"});
        // The 86- prefix is stripped, and the postcode 000000 is kept as written.
        row("comma form, country prefix", "张三，86-13800138000，浙江省 杭州市 西湖区 文三路100号，000000",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", "000000"});
        row("comma form, +86 on both phones",
            "张三，+86 138 0013 8000，+86 0571-88886666，浙江省 杭州市 西湖区 文三路1号，310012",
            {"张三", "13800138000", "0571-88886666", hz, hzc, "西湖区", "文三路1号", "310012"});
        // 转 before digits makes them an extension, stored after a hyphen.
        row("comma form, extension", "李四，13800138000转1234，广东省 深圳市 南山区 科技园，518000",
            {"李四", "13800138000-1234", "", "广东省", "深圳市", "南山区", "科技园", "518000"});
        // Digits in brackets after the name become the extension of the mobile.
        row("comma form, extension after the name",
            "李四[4321]，17012345678，广东省 深圳市 南山区 科技园，518000",
            {"李四", "17012345678-4321", "", "广东省", "深圳市", "南山区", "科技园", "518000"});
        // Labelled forms of order pages, on several lines or one.
        row("labelled, lines",
            "收货人：张三\n手机号码：13800138000\n所在地区：浙江省杭州市西湖区\n详细地址：文三路100号",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        row("labelled, one line, blanks in the phone",
            "收货人：李四 手机号码：139 0013 9000 所在地区：江苏省 南京市 鼓楼区 详细地址：中山路1号",
            {"李四", "13900139000", "", "江苏省", "南京市", "鼓楼区", "中山路1号", ""});
        row("labelled without colons",
            "收件人 王五 联系电话 15800001111 收货地址 广东省广州市天河区体育西路1号",
            {"王五", "15800001111", "", "广东省", "广州市", "天河区", "体育西路1号", ""});
        // A masked number keeps its asterisks; an abbreviated municipality fills both province and
        // city with its full name.
        row("labelled, masked phone, municipality abbreviated",
            "收货人: 赵六\n联系电话: 186****1234\n收货地址: 北京朝阳区三里屯路19号",
            {"赵六", "186****1234", "", "北京市", "北京市", "朝阳区", "三里屯路19号", ""});
        // A bracketed area code gives the area code, a hyphen, then the number.
        row("labelled landline",
            "收件人：孙七\n固定电话：(0571)88886666\n地址：浙江省杭州市余杭区五常街道文一西路969号",
            {"孙七", "", "0571-88886666", hz, hzc, "余杭区", "五常街道文一西路969号", ""});
        row("labelled, ASCII colons and commas",
            "姓名:周八,电话:+86 13512345678,地址:四川省成都市武侯区一环路南一段24号",
            {"周八", "13512345678", "", "四川省", "成都市", "武侯区", "一环路南一段24号", ""});
        // The 邮编 label gives the postcode, and full-width commas end the fields.
        row("labelled, full-width commas",
            "收货人：吴九，手机：13711112222，地址：湖北省武汉市洪山区珞喻路1037号，邮编：430074",
            {"吴九", "13711112222", "", "湖北省", "武汉市", "洪山区", "珞喻路1037号", "430074"});
        row("labelled, extension after the name",
            "收货人：郑十[5678]\n手机号码：17000001111\n所在地区：浙江省 杭州市 "
            "西湖区\n详细地址：古荡街道学院路1号",
            {"郑十", "17000001111-5678", "", hz, hzc, "西湖区", "古荡街道学院路1号", ""});
        // A phone on the name line is split from the name.
        row("labelled, phone on the name line", "收货人：钱二 13600001111\n收货地址：上海市徐汇区漕溪北路1号",
            {"钱二", "13600001111", "", "上海市", "上海市", "徐汇区", "漕溪北路1号", ""});
        // A labelled order number is left out of every box.
        row("labelled, order number before",
            "订单编号：3712345678901234567\n收货人：陈三\n手机：13800001234\n地址：浙江省宁波市海曙区中山西路"
            "1号",
            {"陈三", "13800001234", "", hz, "宁波市", "海曙区", "中山西路1号", ""});
        // Unlabelled: name, phone and address in any order.
        row("name phone address", "张三 13800138000 浙江省杭州市西湖区文三路100号",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        row("address name phone", "浙江省杭州市西湖区文三路100号 张三 13800138000",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        row("three lines", "张三\n13800138000\n浙江省杭州市西湖区文三路100号",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        row("address first, name and phone on lines", "浙江省杭州市西湖区文三路1号\n施十\n13800138000",
            {"施十", "13800138000", "", hz, hzc, "西湖区", "文三路1号", ""});
        row("ASCII commas", "何八,13800138000,江苏省南京市玄武区中山路1号",
            {"何八", "13800138000", "", "江苏省", "南京市", "玄武区", "中山路1号", ""});
        row("two full-width commas", "李四，13900139000，杭州市余杭区仓前街道文一西路1号",
            {"李四", "13900139000", "", hz, hzc, "余杭区", "仓前街道文一西路1号", ""});
        // A no-break space and an ideographic space separate fields like ordinary blanks.
        row("non-breaking and full-width spaces",
            QStringLiteral("尤六\u00a013800138000\u3000浙江省杭州市西湖区文三路1号"),
            {"尤六", "13800138000", "", hz, hzc, "西湖区", "文三路1号", ""});
        // Full-width digits are stored as ASCII digits.
        row("full-width digits", "许七 １３８００１３８０００ 浙江省杭州市西湖区文三路1号",
            {"许七", "13800138000", "", hz, hzc, "西湖区", "文三路1号", ""});
        // A country name before the province is dropped.
        row("country name before the address", "吕九 13800138000 中国 浙江省 杭州市 西湖区 文三路1号",
            {"吕九", "13800138000", "", hz, hzc, "西湖区", "文三路1号", ""});
        // Division names.
        row("abbreviated province and city", "张三 13800138000 浙江杭州西湖区文三路100号",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        // Abbreviated names are expanded even when separated by blanks.
        row("abbreviated, blanks between", "王一 13800138000 浙江 杭州 西湖区 文三路1号",
            {"王一", "13800138000", "", hz, hzc, "西湖区", "文三路1号", ""});
        row("municipality", "王五 13600000000 上海市浦东新区世纪大道100号",
            {"王五", "13600000000", "", "上海市", "上海市", "浦东新区", "世纪大道100号", ""});
        // A municipality written twice, then name and phone at the end, fills each box once.
        row("municipality written twice", "北京市 北京市 海淀区 中关村大街1号 赵六 13512345678",
            {"赵六", "13512345678", "", "北京市", "北京市", "海淀区", "中关村大街1号", ""});
        row("municipality county", "重庆 重庆市 巫山县 广东路1号 冉二 13996000000",
            {"冉二", "13996000000", "", "重庆市", "重庆市", "巫山县", "广东路1号", ""});
        row("autonomous region", "马七 13912345678 新疆维吾尔自治区乌鲁木齐市天山区解放北路1号",
            {"马七", "13912345678", "", "新疆维吾尔自治区", "乌鲁木齐市", "天山区", "解放北路1号", ""});
        // An abbreviated autonomous region gets its full official name.
        row("autonomous region abbreviated", "广西南宁市青秀区民族大道100号 陈八 13812345678",
            {"陈八", "13812345678", "", "广西壮族自治区", "南宁市", "青秀区", "民族大道100号", ""});
        row("Inner Mongolia abbreviated", "内蒙古呼和浩特市新城区新华大街1号 巴特尔 13947100000",
            {"巴特尔", "13947100000", "", "内蒙古自治区", "呼和浩特市", "新城区", "新华大街1号", ""});
        row("autonomous prefecture, county-level city",
            "吉林省延边朝鲜族自治州延吉市人民路1号 金九 13500001234",
            {"金九", "13500001234", "", "吉林省", "延边朝鲜族自治州", "延吉市", "人民路1号", ""});
        row("prefecture", "黑龙江省大兴安岭地区漠河市北极村 李十 13300001111",
            {"李十", "13300001111", "", "黑龙江省", "大兴安岭地区", "漠河市", "北极村", ""});
        // A county-level city under a prefecture city goes in the district box.
        row("county-level city as the district", "江苏省苏州市昆山市玉山镇前进路1号 钱一 13800001111",
            {"钱一", "13800001111", "", "江苏省", "苏州市", "昆山市", "玉山镇前进路1号", ""});
        // A county-level city directly under its province is the city, and the district stays
        // empty.
        row("county-level city under the province", "湖北省仙桃市仙桃大道1号 孙二 13900002222",
            {"孙二", "13900002222", "", "湖北省", "仙桃市", "", "仙桃大道1号", ""});
        // A city without districts leaves the district empty; the street part starts at the
        // subdistrict.
        row("city without districts", "广东省东莞市南城街道鸿福路1号 周三 13700003333",
            {"周三", "13700003333", "", "广东省", "东莞市", "", "南城街道鸿福路1号", ""});
        // The province is filled in from the city.
        row("province left out", "杭州市余杭区仓前街道文一西路1号 陈四 13800004444",
            {"陈四", "13800004444", "", hz, hzc, "余杭区", "仓前街道文一西路1号", ""});
        // 朝阳路 is a road and is not read as the district 朝阳区.
        row("road named like a district", "张一 13800138000 北京市朝阳路1号",
            {"张一", "13800138000", "", "北京市", "北京市", "", "朝阳路1号", ""});
        // Phones.
        row("+86 and blanks", "吴四 +86 138 0013 8000 浙江省宁波市鄞州区天童南路1号",
            {"吴四", "13800138000", "", hz, "宁波市", "鄞州区", "天童南路1号", ""});
        row("dashes inside", "郑五 138-0013-8000 浙江省温州市鹿城区车站大道1号",
            {"郑五", "13800138000", "", hz, "温州市", "鹿城区", "车站大道1号", ""});
        row("landline in brackets", "冯六 (0571)88886666 浙江省杭州市拱墅区湖墅南路1号",
            {"冯六", "", "0571-88886666", hz, hzc, "拱墅区", "湖墅南路1号", ""});
        // Twelve digits starting 0571 are split after the four-digit area code: 057188886666
        // becomes 0571-88886666.
        row("landline without dash", "卫一 057188886666 浙江省杭州市拱墅区湖墅南路1号",
            {"卫一", "", "0571-88886666", hz, hzc, "拱墅区", "湖墅南路1号", ""});
        row("mobile and landline", "陈七 13800138000 010-12345678 北京市东城区王府井大街1号",
            {"陈七", "13800138000", "010-12345678", "北京市", "北京市", "东城区", "王府井大街1号", ""});
        // A masked mobile is kept as written.
        row("masked mobile", "褚八 138****8000 上海市徐汇区漕溪北路1号",
            {"褚八", "138****8000", "", "上海市", "上海市", "徐汇区", "漕溪北路1号", ""});
        row("extension after a dash", "卫九 13800138000-1234 广东省深圳市福田区深南大道1号",
            {"卫九", "13800138000-1234", "", "广东省", "深圳市", "福田区", "深南大道1号", ""});
        row("extension after 转", "蒋十 13800138000转1234 广东省深圳市福田区深南大道1号",
            {"蒋十", "13800138000-1234", "", "广东省", "深圳市", "福田区", "深南大道1号", ""});
        // Bracketed digits directly after the number are an extension, just like 转 or a hyphen.
        row("extension in brackets after the number", "沈一 13800138000[1234] 广东省深圳市福田区深南大道1号",
            {"沈一", "13800138000-1234", "", "广东省", "深圳市", "福田区", "深南大道1号", ""});
        row("extension in brackets after the name", "韩二[1234] 13800138000 广东省深圳市福田区深南大道1号",
            {"韩二", "13800138000-1234", "", "广东省", "深圳市", "福田区", "深南大道1号", ""});
        // Text around the fields.
        row("labelled order number",
            "订单号：3712345678901234567 杨三 13800138000 浙江省杭州市滨江区江南大道1号",
            {"杨三", "13800138000", "", hz, hzc, "滨江区", "江南大道1号", ""});
        row("bare order number", "3712345678901234567\n杨三 13800138000\n浙江省杭州市滨江区江南大道1号",
            {"杨三", "13800138000", "", hz, hzc, "滨江区", "江南大道1号", ""});
        row("labelled postcode", "朱四 13800138000 浙江省杭州市上城区解放路1号 邮编：310002",
            {"朱四", "13800138000", "", hz, hzc, "上城区", "解放路1号", "310002"});
        row("bare postcode", "秦五 13800138000 浙江省杭州市上城区解放路1号 310002",
            {"秦五", "13800138000", "", hz, hzc, "上城区", "解放路1号", "310002"});
        row("house numbers stay in the address", "严六 13800138000 浙江省杭州市西湖区文三路100号 3幢 1201室",
            {"严六", "13800138000", "", hz, hzc, "西湖区", "文三路100号 3幢 1201室", ""});
        row("country code in brackets", "张三 (+86)13588889999 浙江省杭州市西湖区文三路100号",
            {"张三", "13588889999", "", hz, hzc, "西湖区", "文三路100号", ""});
        // Seventeen glued digits split into the six-digit postcode 310012 and the eleven-digit
        // mobile 13588889999.
        row("mobile glued to the postcode", "张三 浙江省杭州市西湖区文三路100号 31001213588889999",
            {"张三", "13588889999", "", hz, hzc, "西湖区", "文三路100号", "310012"});
        // Glued to the room number, the last eleven digits 13588889999 are the mobile and 1201
        // stays in the address.
        row("mobile glued to the room number", "李四 浙江省杭州市西湖区文三路100号3幢120113588889999",
            {"李四", "13588889999", "", hz, hzc, "西湖区", "文三路100号3幢1201", ""});
        // Digits right after letters belong to another number, so neither phone box is filled and
        // the address keeps them.
        row("tracking number is no mobile", "王五 浙江省杭州市西湖区文三路100号 运单SF113588889999",
            {"王五", "", "", hz, hzc, "西湖区", "文三路100号 运单SF113588889999", ""});
        // A phone label in traditional script works too, and the province is filled in from 深圳市.
        row("phone label in either script", "深圳市罗湖区凤凰路中山花园1栋582室，刘蓝琴，電話13111111111",
            {"刘蓝琴", "13111111111", "", "广东省", "深圳市", "罗湖区", "凤凰路中山花园1栋582室", ""});
        // A full stop after the city does not end the address. 都匀市 becomes the district, and its
        // prefecture is filled in as the city.
        row("full stop after the city", "贵州省都匀市。甘塘镇绿茵湖村一组2号  刘雪莉 13111111111",
            {"刘雪莉", "13111111111", "", "贵州省", "黔南布依族苗族自治州", "都匀市", "甘塘镇绿茵湖村一组2号",
             ""});
        row("name after the labelled phone",
            "地址：深圳市 南山区 南商路碧海天家园A89B 联系电话：13111111111 黄发猜",
            {"黄发猜", "13111111111", "", "广东省", "深圳市", "南山区", "南商路碧海天家园A89B", ""});
        // A bracketed six-digit number at the end is the postcode and leaves the address.
        row("postcode in brackets at the end", "李四 13800138000 云南省昆明市五华区人民中路1号(650031)",
            {"李四", "13800138000", "", "云南省", "昆明市", "五华区", "人民中路1号", "650031"});
        row("Taiwan", "王五 13800138000 台湾省台北市中正区重庆南路一段122号",
            {"王五", "13800138000", "", "台湾省", "台北市", "中正区", "重庆南路一段122号", ""});
        // For Hong Kong, the province and city boxes both hold the region's full name.
        row("Hong Kong", "周九 13800138000 香港湾仔区告士打道1号",
            {"周九", "13800138000", "", "香港特别行政区", "香港特别行政区", "湾仔区", "告士打道1号", ""});
        row("Macau", "冯十 13800138000 澳门特别行政区花地玛堂区北京街1号",
            {"冯十", "13800138000", "", "澳门特别行政区", "澳门特别行政区", "花地玛堂区", "北京街1号", ""});
        // Former names read as today's division.
        row("former city", "孙八 13800138000 湖北省襄樊市樊城区人民路1号",
            {"孙八", "13800138000", "", "湖北省", "襄阳市", "樊城区", "人民路1号", ""});
        // A district merged into another is stored under the district that exists today.
        row("merged district", "钱七 13800138000 浙江省杭州市下城区武林路1号",
            {"钱七", "13800138000", "", hz, hzc, "拱墅区", "武林路1号", ""});
        row("informal district", "吴十 13800138000 上海浦东区世纪大道1号",
            {"吴十", "13800138000", "", "上海市", "上海市", "浦东新区", "世纪大道1号", ""});
        // 九龙坡区 is read whole, so its first two characters are not taken for the Hong Kong name.
        row("a district that starts like a Hong Kong one", "郑一 13800138000 重庆九龙坡区杨家坪1号",
            {"郑一", "13800138000", "", "重庆市", "重庆市", "九龙坡区", "杨家坪1号", ""});
        // A brief province glued to its city, though 湖, 大… follow it.
        row("brief province before 湖", "张三 13800138000 浙江湖州南浔区人民路1号",
            {"张三", "13800138000", "", hz, "湖州市", "南浔区", "人民路1号", ""});
        row("brief province before 大", "张三 13800138000 辽宁大连中山区人民路1号",
            {"张三", "13800138000", "", "辽宁省", "大连市", "中山区", "人民路1号", ""});
        // 大兴 after a brief municipality is its district 大兴区, and 黄村1号 remains the street.
        row("brief municipality before its district", "张三 13800138000 北京大兴黄村1号",
            {"张三", "13800138000", "", "北京市", "北京市", "大兴区", "黄村1号", ""});
        row("municipality said twice", "张三 13800138000 重庆重庆市大足区龙岗街道1号",
            {"张三", "13800138000", "", "重庆市", "重庆市", "大足区", "龙岗街道1号", ""});
        row("a road named after a district stays a road", "张三 13800138000 北京朝阳路1号",
            {"张三", "13800138000", "", "北京市", "北京市", "", "朝阳路1号", ""});
        // Words of greeting and thanks around the order are dropped from the name and the address.
        row("greeting and thanks are no name", "老板你好，张三13800138000浙江省杭州市西湖区文三路100号 谢谢",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        // A title written apart from the surname is joined to it.
        row("a title apart from the surname", "陈 先生 13800138000 浙江省杭州市西湖区文三路100号",
            {"陈先生", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        row("a place after a few words", "我家的地址是江苏淮安清江浦区淮海路1号 张三 13800138000",
            {"张三", "13800138000", "", "江苏省", "淮安市", "清江浦区", "淮海路1号", ""});
        // 海南藏族自治州 lies in 青海省, so its first characters do not make the province 海南省.
        row("a prefecture that starts like a province", "张三 13800138000 海南藏族自治州共和县恰卜恰镇1号",
            {"张三", "13800138000", "", "青海省", "海南藏族自治州", "共和县", "恰卜恰镇1号", ""});
        row("a prefecture by its short name", "张三 13800138000 四川凉山州西昌市长安路1号",
            {"张三", "13800138000", "", "四川省", "凉山彝族自治州", "西昌市", "长安路1号", ""});
        row("the region written twice", "张三 13800138000 江西省 抚州市 临川区 江西省抚州市临川区学府路1号",
            {"张三", "13800138000", "", "江西省", "抚州市", "临川区", "学府路1号", ""});
        // The official placeholder between the province and the city is dropped, and the district
        // stays empty.
        row("an official placeholder", "张三 13800138000 河南省 省直辖县级行政区划 济源市 沁园路1号",
            {"张三", "13800138000", "", "河南省", "济源市", "", "沁园路1号", ""});
        row("a road named like its municipality", "张三 13800138000 北京北京路1号",
            {"张三", "13800138000", "", "北京市", "北京市", "", "北京路1号", ""});
        // A dot before the name is not part of it.
        row("a dot before the name", ".张三 13800138000 浙江省杭州市西湖区文三路100号",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        row("labels in traditional script",
            "電話：13800138000 收貨人：张三 地址：浙江省杭州市西湖区文三路100号",
            {"张三", "13800138000", "", hz, hzc, "西湖区", "文三路100号", ""});
        row("an autonomous county by its short name", "张三 13800138000 重庆石柱县南宾镇1号",
            {"张三", "13800138000", "", "重庆市", "重庆市", "石柱土家族自治县", "南宾镇1号", ""});
        // A county-level city by its brief name brings in its prefecture city 温州市.
        row("a county by its brief name within its province", "张三 13800138000 浙江乐清柳市镇长虹路1号",
            {"张三", "13800138000", "", hz, "温州市", "乐清市", "柳市镇长虹路1号", ""});
        // With only a road like 江山路 after the province, the city and district stay empty.
        row("a road named like a county stays a road", "张三 13800138000 浙江江山路1号",
            {"张三", "13800138000", "", hz, "", "", "江山路1号", ""});
        // Empty text gives eight empty fields and, as parse checks, parsed false.
        row("empty", "", QStringList(8, QString()));
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        const PastedAddress a = PastedAddress::parse(text);
        QCOMPARE(QStringList({a.man, a.mobile, a.tel, a.province, a.city, a.town, a.address, a.postCode}),
                 fields);
        // Across these rows, parsed is true exactly when some text was given.
        QCOMPARE(a.parsed, !text.isEmpty());
    }

    // One form for a phone however it was written, the number a courier dials; the kind
    // decides the box (手机 or 固定电话).
    void phones_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("mobile");
        QTest::newRow("mainland, country code and blanks") << "+86 139 0000 1111"
                                                           << "13900001111" << true;
        QTest::newRow("mainland, hyphens") << "138-0000-0004"
                                           << "13800000004" << true;
        QTest::newRow("mainland, 0086") << "0086 13900001111"
                                        << "13900001111" << true;
        // Even after the country code, the landline keeps its leading 0 and area code.
        QTest::newRow("mainland landline, country code") << "+86 0571 8888 6666"
                                                         << "0571-88886666" << false;
        // Numbers outside the mainland keep their country code and a hyphen before the local
        // digits.
        QTest::newRow("Hong Kong mobile") << "+852 9123 4567"
                                          << "+852-91234567" << true;
        QTest::newRow("Hong Kong, 00 and hyphens") << "00852-9123-4567"
                                                   << "+852-91234567" << true;
        QTest::newRow("Hong Kong, code in brackets") << "(852)91234567"
                                                     << "+852-91234567" << true;
        QTest::newRow("Hong Kong fixed line") << "+852 2345 6789"
                                              << "+852-23456789" << false;
        QTest::newRow("Macau mobile") << "+853 6612 3456"
                                      << "+853-66123456" << true;
        QTest::newRow("Macau fixed line") << "+853 2833 4455"
                                          << "+853-28334455" << false;
        QTest::newRow("Taiwan mobile") << "+886 912 345 678"
                                       << "+886-912345678" << true;
        // A 0 written after the Taiwan code is dropped, giving the same form as the row above.
        QTest::newRow("Taiwan mobile, 0 kept after the code") << "+886-0912-345-678"
                                                              << "+886-912345678" << true;
        QTest::newRow("Taiwan mobile as Taiwan writes it") << "0912-345-678"
                                                           << "+886-912345678" << true;
        QTest::newRow("Taiwan fixed line") << "+886 2 2345 6789"
                                           << "+886-223456789" << false;
        // One digit short, the number is left exactly as written and is no phone.
        QTest::newRow("Hong Kong, a digit short") << "+852 9123 456"
                                                  << "+852 9123 456" << false;
        // A seventeen-digit order number is neither normalised nor taken as a phone.
        QTest::newRow("an order number is none") << "37123456789012345"
                                                 << "37123456789012345" << false;
    }
    void phones() {
        QFETCH(QString, written);
        QFETCH(QString, stored);
        QFETCH(bool, mobile);
        QCOMPARE(PhoneNumbers::normalise(written), stored);
        const std::optional<PhoneNumbers::Hit> hit = PhoneNumbers::alone(written);
        // Without a hit this compares false, so rows that are no phone must say mobile false.
        QCOMPARE(hit && hit->mobile, mobile);
        // Inside a paste, the same number goes into its box and leaves the address.
        const PastedAddress a = PastedAddress::parse("陈大文 " + written + " 广东省深圳市福田区深南大道1号");
        // The paste check runs only for numbers that alone recognises, because others would stay
        // in the address.
        if (hit) {
            QCOMPARE(mobile ? a.mobile : a.tel, stored);
            QCOMPARE(a.address, QStringLiteral("深南大道1号"));
        }
    }

    void wordsAloneAreNoAddress() {
        const PastedAddress a = PastedAddress::parse(QStringLiteral("nothing to see here"));
        QVERIFY(!a.parsed);
        // parsed is false, yet the text is not thrown away: "to see here" still reaches the
        // address box.
        QCOMPARE(a.address, QStringLiteral("to see here")); // still shown in the boxes, not dropped
    }

    // What the text did not give is named, in the order of the boxes.
    void missing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("missing");
        // Box names are listed in the order of the boxes; an empty list means nothing is missing.
        QTest::newRow("complete") << "张三 13800138000 浙江省杭州市西湖区文三路1号" << QStringList{};
        QTest::newRow("no name") << "13800138000 浙江省杭州市西湖区文三路1号" << QStringList{"联系人"};
        QTest::newRow("no phone") << "张三 浙江省杭州市西湖区文三路1号" << QStringList{"手机号码"};
        QTest::newRow("no district") << "张三 13800138000 浙江省杭州市文三路1号" << QStringList{"镇/区"};
        // A city without districts does not count its empty district as missing.
        QTest::newRow("city without districts") << "张三 13800138000 广东省东莞市鸿福路1号" << QStringList{};
        // An unknown place names only province and city; the text itself still fills the address.
        QTest::newRow("no division known") << "张三 13800138000 火星基地1号" << QStringList{"省", "市/县"};
        QTest::newRow("name and phone only") << "张三 13800138000" << QStringList{"省", "市/县", "收件地址"};
        // Empty text names five boxes, and the district is not among them.
        QTest::newRow("nothing") << "" << QStringList{"联系人", "手机号码", "省", "市/县", "收件地址"};
    }
    void missing() {
        QFETCH(QString, text);
        QFETCH(QStringList, missing);
        QCOMPARE(PastedAddress::parse(text).missing(), missing);
    }

    // Several orders pasted at once.
    void splitOrders_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("orders");
        // A blank line ends an order.
        QTest::newRow("blank lines") << "张三 13800138000\n浙江省杭州市西湖区文三路1号\n\n李四 "
                                        "13900139000\n江苏省南京市鼓楼区中山路1号"
                                     << QStringList{"张三 13800138000\n浙江省杭州市西湖区文三路1号",
                                                    "李四 13900139000\n江苏省南京市鼓楼区中山路1号"};
        // A line starting with a name and a phone opens a new order even without a blank line.
        QTest::newRow("name-phone lines")
            << "张三 13800138000\n浙江省杭州市西湖区文三路1号\n李四 13900139000\n江苏省南京市鼓楼区中山路1号"
            << QStringList{"张三 13800138000\n浙江省杭州市西湖区文三路1号",
                           "李四 13900139000\n江苏省南京市鼓楼区中山路1号"};
        // With \r\n breaks, each comma-form line is one order and the \r is not kept.
        QTest::newRow("one order per line")
            << "张三，13800138000，浙江省 杭州市 西湖区 文三路1号，310000\r\n"
               "李四，13900139000，江苏省 南京市 鼓楼区 中山路1号，210000"
            << QStringList{"张三，13800138000，浙江省 杭州市 西湖区 文三路1号，310000",
                           "李四，13900139000，江苏省 南京市 鼓楼区 中山路1号，210000"};
        QTest::newRow("name on its own line")
            << "张三\n13800138000\n浙江省杭州市西湖区文三路1号\n李四\n13900139000\n江苏省南京市鼓楼区中山路1"
               "号"
            << QStringList{"张三\n13800138000\n浙江省杭州市西湖区文三路1号",
                           "李四\n13900139000\n江苏省南京市鼓楼区中山路1号"};
        // A second 收货人 label opens the next order, and the landline line stays in the first.
        QTest::newRow("labelled orders")
            << "收货人：张三\n手机：13800138000\n固定电话：0571-88886666\n地址：浙江省杭州市西湖区文三路1号\n"
               "收货人：李四\n手机：13900139000\n地址：江苏省南京市鼓楼区中山路1号"
            << QStringList{"收货人：张三\n手机：13800138000\n固定电话：0571-"
                           "88886666\n地址：浙江省杭州市西湖区文三路1号",
                           "收货人：李四\n手机：13900139000\n地址：江苏省南京市鼓楼区中山路1号"};
        // Text of blanks and line breaks alone gives no order at all.
        QTest::newRow("blank only") << " \n\n" << QStringList{};
    }
    void splitOrders() {
        QFETCH(QString, text);
        QFETCH(QStringList, orders);
        QCOMPARE(::splitOrders(text), orders);
    }

    // Several orders in every shape a clerk pastes them: each order's receiver, phone and
    // region ("×" in front: read as several orders run together, never merged silently).
    void pastedOrders_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("one per line, landline after a label, Hong Kong")
            << "张伟 13812345678 浙江省杭州市西湖区文三路100号\n"
               "赵强 13900001111 北京市朝阳区建国路88号\n"
               "陈静 电话：0571-88886666 浙江杭州西湖区学院路28号\n"
               "李娜，13711112222，广东省 深圳市 南山区 科技园1号，518000\n"
               "香港九龙尖沙咀弥敦道100号 陈大文 +852 9123 4567\n"
               "吴敏 0755-26668888 广东省深圳市福田区深南大道1号"
            << QStringList{"张伟|13812345678|浙江省",
                           "赵强|13900001111|北京市",
                           "陈静|0571-88886666|浙江省",
                           "李娜|13711112222|广东省",
                           "陈大文|+852-91234567|香港特别行政区",
                           "吴敏|0755-26668888|广东省"};
        // Without a phone, the middle part of the row is empty.
        QTest::newRow("one per line without phones")
            << "王五 浙江省杭州市滨江区江南大道1号\n赵六 江苏省苏州市姑苏区人民路1号"
            << QStringList{"王五||浙江省", "赵六||江苏省"};
        QTest::newRow("three lines each")
            << "张三\n13800138000\n浙江省杭州市西湖区文三路1号\n李四\n13900139000\n江苏省南京市鼓楼区中山路1"
               "号"
            << QStringList{"张三|13800138000|浙江省", "李四|13900139000|江苏省"};
        QTest::newRow("three lines, address first")
            << "浙江省杭州市西湖区文三路1号\n张三\n13800138000\n江苏省南京市鼓楼区中山路1号\n李四\n1390013900"
               "0"
            << QStringList{"张三|13800138000|浙江省", "李四|13900139000|江苏省"};
        QTest::newRow("three lines, phone first")
            << "13800138000\n张三\n浙江省杭州市西湖区文三路1号\n13900139000\n李四\n江苏省南京市鼓楼区中山路1"
               "号"
            << QStringList{"张三|13800138000|浙江省", "李四|13900139000|江苏省"};
        QTest::newRow("labelled blocks, a street that starts like a city")
            << "收货人：张三\n手机号码：13800138000\n所在地区：浙江省 杭州市 西湖区\n详细地址：文三路100号\n"
               "收货人：李四\n手机号码：13900139000\n所在地区：江苏省 南京市 鼓楼区\n详细地址：中山北路30号"
            << QStringList{"张三|13800138000|浙江省", "李四|13900139000|江苏省"};
        // Blank lines between the lines of a labelled block do not split it; only the next 收货人
        // does.
        QTest::newRow("labelled blocks, a blank line after every line")
            << "收货人：张三\n\n手机号码：13800138000\n\n所在地区：浙江省 杭州市 "
               "西湖区\n\n详细地址：文三路100号\n\n"
               "收货人：李四\n\n手机号码：13900139000\n\n详细地址：江苏省南京市鼓楼区中山北路30号"
            << QStringList{"张三|13800138000|浙江省", "李四|13900139000|江苏省"};
        QTest::newRow("blocks with the address over two lines")
            << "张三 13800138000\n浙江省杭州市\n西湖区文三路1号\n\n李四 "
               "13900139000\n江苏省南京市鼓楼区\n中山路1号 5栋"
            << QStringList{"张三|13800138000|浙江省", "李四|13900139000|江苏省"};
        QTest::newRow("the region repeated on the next line")
            << "张三 13800138000\n浙江省杭州市西湖区\n杭州市西湖区文三路1号\n李四 13900139000 "
               "江苏省南京市鼓楼区中山路1号"
            << QStringList{"张三|13800138000|浙江省", "李四|13900139000|江苏省"};
        // A lone landline line stays with the receiver above it, who keeps the mobile.
        QTest::newRow("a second landline of the same receiver")
            << "张三 13800138000 浙江省杭州市西湖区文三路1号\n0571-88886666\n李四 13900139000 "
               "江苏省南京市鼓楼区中山路1号"
            << QStringList{"张三|13800138000|浙江省", "李四|13900139000|江苏省"};
        // Two orders on one line are flagged × rather than split, while the next line is still its
        // own order.
        QTest::newRow("two orders on one line")
            << "张三 13800138000 浙江省杭州市西湖区文三路1号 李四 13900139000 江苏省南京市鼓楼区中山路1号\n"
               "王五 13700137000 广东省广州市天河区体育西路1号"
            << QStringList{"×张三|13800138000|浙江省", "王五|13700137000|广东省"};
        // A second full region inside one address marks the order ×.
        QTest::newRow("a second region in one address")
            << "张三 13800138000 浙江省杭州市西湖区文三路1号 江苏省南京市鼓楼区中山路1号"
            << QStringList{"×张三|13800138000|浙江省"};
        // Streets named after other cities, such as 南京东路 and 北京东路, are not a second region.
        QTest::newRow("a street named after another city is no second region")
            << "张三 13800138000 上海市黄浦区南京东路100号 北京东路1号"
            << QStringList{"张三|13800138000|上海市"};
    }
    void pastedOrders() {
        QFETCH(QString, text);
        QFETCH(QStringList, orders);
        QStringList got;
        for (const QString& order : ::splitOrders(text)) {
            const PastedAddress a = PastedAddress::parse(order);
            got << (a.severalOrders ? "×" : "") + a.man + "|" + (a.mobile.isEmpty() ? a.tel : a.mobile) +
                       "|" + a.province;
        }
        QCOMPARE(got, orders);
    }

    // Whatever is pasted, every line lands in exactly one order, in order, and parsing any
    // piece of it never fails: random lines cut from real forms and noise.
    void splitKeepsEveryLine() {
        const QStringList pieces{"收货人：张三",
                                 "手机号码：+86 138 0013 8000",
                                 "所在地区：浙江省 杭州市 西湖区",
                                 "详细地址：文三路1号",
                                 "李四 13900139000",
                                 "江苏南京鼓楼区中山路1号",
                                 "王五，13700137000，广东省 深圳市 南山区 科技园，518000",
                                 "订单号：3712345678901234567",
                                 "邮编：310012",
                                 "[1234]",
                                 "，，，",
                                 "：",
                                 "138****",
                                 "收件人",
                                 QStringLiteral("\u00a0\u3000"),
                                 "0571-",
                                 "转",
                                 "北京",
                                 "(",
                                 "【"};
        // A fixed seed makes every run draw the same 300 mixes, so a failing round comes back each
        // time.
        quint32 seed = 20261213;
        for (int round = 0; round < 300; ++round) {
            QStringList lines;
            // Between 1 and 9 lines per round, from the seed left by the previous round.
            const int count = 1 + int(seed % 9);
            for (int i = 0; i < count; ++i) {
                // One linear congruential step; quint32 arithmetic wraps modulo 2^32.
                seed = seed * 1664525u + 1013904223u;
                // About one line in seven is empty; otherwise different bits of the seed pick two
                // pieces to glue into one line.
                lines << ((seed >> 8) % 7 == 0
                              ? QString()
                              : pieces[(seed >> 12) % pieces.size()] + pieces[(seed >> 20) % pieces.size()]);
            }
            QStringList kept;
            for (const QString& order : ::splitOrders(lines.join('\n'))) {
                // The results are unused; parse and missing must simply run on every order.
                PastedAddress::parse(order).missing();
                // Each order is split back into its lines, in the order splitOrders returned them.
                kept << order.split('\n');
            }
            // Blank input lines may vanish, so only non-blank lines are expected.
            QStringList expected;
            for (const QString& l : lines)
                if (!l.trimmed().isEmpty())
                    expected << l;
            // Both sides are trimmed before comparing. A blank line left inside an order would
            // still be an extra empty entry and fail the comparison.
            for (QString& k : kept)
                k = k.trimmed();
            for (QString& e : expected)
                e = e.trimmed();
            QCOMPARE(kept, expected);
        }
    }

    // A chat as shops copy it: talk before a labelled order, name and phone written in
    // the address, then a labelled order, the comma form and two orders on two lines.
    void chatOfFiveOrders() {
        const QString chat =
            QStringLiteral("[微信聊天]\n老板 我要两个杯子，地址：张小明 13800138000 "
                           "浙江省杭州市西湖区文三路100号华星大厦5楼\n"
                           "收货人：李红\n手机号码：+86 139 0013 9000\n所在地区：江苏省 南京市 "
                           "鼓楼区\n详细地址：中山北路30号\n\n"
                           "王刚，86-13700001234，广东省 深圳市 南山区 科技园南区A座，518057\n\n"
                           "刘洋 186****4321 北京朝阳区三里屯路19号院3号楼\n"
                           "赵丽[5678] 17012345678 四川成都武侯区一环路南一段24号 邮编610041");
        QStringList got;
        for (const QString& order : ::splitOrders(chat)) {
            const PastedAddress a = PastedAddress::parse(order);
            got << QStringList{a.man, a.mobile, a.province, a.town, a.address, a.postCode}.join('|');
        }
        QCOMPARE(got, QStringList({"张小明|13800138000|浙江省|西湖区|文三路100号华星大厦5楼|",
                                   "李红|13900139000|江苏省|鼓楼区|中山北路30号|",
                                   "王刚|13700001234|广东省|南山区|科技园南区A座|518057",
                                   "刘洋|186****4321|北京市|朝阳区|三里屯路19号院3号楼|",
                                   "赵丽|17012345678-5678|四川省|武侯区|一环路南一段24号|610041"}));
    }

    void spacing_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QString>("spaced");
        // Spacing is the number of blanks put between digits, with none after the last.
        QTest::newRow("3") << "100022" << 3 << "1   0   0   0   2   2";
        QTest::newRow("0") << "100022" << 0 << "100022";
        // Blanks already in the code are removed before spacing.
        QTest::newRow("blanks removed first") << "10 00 22" << 1 << "1 0 0 0 2 2";
        QTest::newRow("empty") << "" << 3 << "";
    }
    void spacing() {
        QFETCH(QString, code);
        QFETCH(int, spacing);
        QFETCH(QString, spaced);
        QCOMPARE(PostCode::space(code, spacing), spaced);
        // Six digits with five gaps of three blanks make 6 + 5 × 3 = 21 characters.
        if (code == "100022" && spacing == 3)
            QCOMPARE(spaced.size(), 21);
    }
};

// No widgets are created, so a QCoreApplication-based main is enough.
QTEST_GUILESS_MAIN(TestAddressParse)
#include "tst_addressparse.moc"
