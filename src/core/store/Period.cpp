#include "Period.h"

namespace Period {

namespace {
std::pair<QDate, QDate> Week(const QDate& day) {
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return {monday, monday.addDays(6)};
}

QDate MonthStart(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}
QDate MonthEnd(const QDate& day) {
    return MonthStart(day).addMonths(1).addDays(-1);
}
} // namespace

std::pair<QDate, QDate> Range(Kind kind, const QDate& today) {
    switch (kind) {
    case Kind::Today:
        return {today, today};
    case Kind::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Kind::DayBefore:
        return {today.addDays(-2), today.addDays(-2)};
    case Kind::Last3Days:
        return {today.addDays(-2), today};
    case Kind::Last7Days:
        return {today.addDays(-6), today};
    case Kind::ThisWeek:
        return Week(today);
    case Kind::LastWeek:
        return Week(today.addDays(-7));
    case Kind::WeekBefore:
        return Week(today.addDays(-14));
    case Kind::ThisMonth:
        return {MonthStart(today), MonthEnd(today)};
    case Kind::LastMonth:
        return {MonthStart(today).addMonths(-1), MonthStart(today).addDays(-1)};
    case Kind::Last3Months:
        return {MonthStart(today).addMonths(-2), MonthEnd(today)};
    }
    return {today, today};
}

} // namespace Period
