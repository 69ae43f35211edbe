/*
 * Measures how long the contact picker takes to answer one keystroke over 100,000 random receiver
 * contacts, for queries of one, two and three characters, plus a one-character run on the shared
 * store. Each figure opens its own BenchStore, fills it in a single transaction, then makes 21
 * runs. Each run sets the text to all but its last character without timing. It then times setting
 * the full text and reading the first page of rows, and the figure is the median.
 */
#include "Bench.h"
#include "BenchStore.h"
#include "ContactListWindow.h"
#include "ContactPicker.h"
#include "Database.h"
#include "DbTransaction.h"
#include "PagedRowsModel.h"
#include "Startup.h"
#include "TableInserter.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

const QString Surnames = QStringLiteral("王李张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗");
const QString Given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂");

void addContacts(int count) {
    // The fixed seed gives every figure the same 100,000 contacts.
    QRandomGenerator gen(42);
    const QStringList cities{"北京市 朝阳区", "上海市 浦东新区", "广东省 深圳市 南山区",
                             "浙江省 杭州市 西湖区", "江苏省 南京市 鼓楼区"};
    DbTransaction tx(Database::instance()->connection());
    TableInserter links(Database::instance()->connection(), "Links",
                        {"Type", "Man", "Comp", "Mobile", "A", "IsDefault"});
    for (int i = 0; i < count; ++i) {
        // Names are one surname character plus two given-name characters.
        const QString man = QString(Surnames[gen.bounded(Surnames.size())]) +
                            Given[gen.bounded(Given.size())] + Given[gen.bounded(Given.size())];
        links.insert({"R", man, QStringLiteral("公司%1").arg(i % 5000),
                      QStringLiteral("13%1").arg(gen.bounded(1000000000), 9, 10, QLatin1Char('0')),
                      cities[gen.bounded(cities.size())] + QStringLiteral(" 某某路%1号").arg(i), 0});
    }
    // All 100,000 inserts go through one transaction, committed only here.
    tx.commit();
}

// Text change to list ready: the keystroke that makes the text `chars` long, with the
// first page of the list fetched as the view shows it.
double keystroke(int chars, bool shared = false) {
    BenchStore store(shared);
    addContacts(100000);
    std::vector<double> times;
    {
        ContactPicker picker("R");
        picker.setQueryDef(ContactListWindow::linkQuery("R", QString()));
        QRandomGenerator gen(7);
        for (int run = 0; run < 21; ++run) {
            QString text;
            for (int c = 0; c < chars; ++c)
                text += c == 0 ? Surnames[gen.bounded(Surnames.size())] : Given[gen.bounded(Given.size())];
            // The untimed prefix leaves only the last keystroke inside the clock; for chars = 1
            // the prefix is empty text.
            picker.searchBox()->setText(text.left(chars - 1));
            times.push_back(Bench::timeMs([&] {
                picker.searchBox()->setText(text);
                // Reading up to 40 rows forces the first page to be fetched, as the view would do.
                for (int row = 0; row < std::min(40, picker.rows()->count()); ++row)
                    picker.rows()->value(row, "Man");
            }));
        }
    }
    return Bench::median(times);
}

const bool registered = Bench::add("picker_keystroke_100k_1ch", "ms", [] { return keystroke(1); }) &&
                        Bench::add("picker_keystroke_100k_2ch", "ms", [] { return keystroke(2); }) &&
                        Bench::add("picker_keystroke_100k_3ch", "ms", [] { return keystroke(3); }) &&
                        Bench::add("pg_picker_keystroke_100k_1ch", "ms", [] { return keystroke(1, true); });

} // namespace
