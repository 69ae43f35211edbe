#pragma once

#include <QDate>
#include <utility>

// The date ranges of the history window's period menu; weeks run Monday to Sunday.
namespace Period {
enum class Kind {
    Today,
    Yesterday,
    DayBefore,
    Last3Days,
    Last7Days,
    ThisWeek,
    LastWeek,
    WeekBefore,
    ThisMonth,
    LastMonth,
    Last3Months
};
std::pair<QDate, QDate> range(Kind kind, const QDate& today);
} // namespace Period
