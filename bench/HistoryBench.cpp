#include "Bench.h"
#include "BenchStore.h"
#include "Database.h"
#include "DbTransaction.h"
#include "HistoryWindow.h"
#include "PagedRowsModel.h"
#include "Startup.h"
#include "TableInserter.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

enum class Search { None, Name, Phone };

// 1,000,000 history rows printed over the last three years, then the history window's
// query for the current month or a search in it (a name, a receiver's mobile), with the
// first rows on screen.
double historyQuery(Search search, bool shared = false) {
    BenchStore store(shared);
    const QDateTime now = QDateTime::currentDateTime();
    {
        QRandomGenerator gen(3);
        DbTransaction tx(Database::instance()->connection());
        TableInserter bills(Database::instance()->connection(), "Bills",
                            {"PrintTime", "S_Man", "R_Man", "R_Comp", "R_A", "BillBarCode", "R_Mobile"});
        const qint64 span = 3LL * 365 * 86400;
        for (int i = 0; i < 1000000; ++i) {
            // In printing order: older rows first, as the table grows.
            const QDateTime at = now.addSecs(-span + span * i / 1000000);
            bills.insert({Database::dateTimeText(at), "寄件人",
                          QStringLiteral("收件人%1").arg(gen.bounded(50000)),
                          QStringLiteral("公司%1").arg(i % 3000), QStringLiteral("某某路%1号").arg(i),
                          QStringLiteral("SF%1").arg(1000000000 + i),
                          QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))});
        }
        tx.commit();
    }
    std::vector<double> times;
    {
        HistoryWindow window;
        window.show();
        for (int run = 0; run < 7; ++run) {
            // A mobile among the rows of the current month (the last of the three years).
            window.searchBox()->setText(
                search == Search::Name    ? QStringLiteral("收件人%1").arg(123 + run)
                : search == Search::Phone ? QStringLiteral("139%1").arg(999000 + run, 8, 10, QLatin1Char('0'))
                                          : QString());
            times.push_back(Bench::timeMs([&] {
                window.runQuery();
                for (int row = 0; row < std::min(40, window.rows()->count()); ++row)
                    window.rows()->value(row, "R_Man");
            }));
        }
    }
    return Bench::median(times);
}

const bool registered =
    Bench::add("history_month_1m", "ms", [] { return historyQuery(Search::None); }) &&
    Bench::add("history_search_1m", "ms", [] { return historyQuery(Search::Name); }) &&
    Bench::add("history_phone_1m", "ms", [] { return historyQuery(Search::Phone); }) &&
    Bench::add("pg_history_month_1m", "ms", [] { return historyQuery(Search::None, true); }) &&
    Bench::add("pg_history_search_1m", "ms", [] { return historyQuery(Search::Name, true); }) &&
    Bench::add("pg_history_phone_1m", "ms", [] { return historyQuery(Search::Phone, true); });

} // namespace
