/*
 * Turns a period of the history menu and today's date into the first and last day it covers, both
 * days included. Weeks start on Monday, and months run from the 1st to their last day.
 */
#include "Period.h"

namespace Period {

namespace {
std::pair<QDate, QDate> week(const QDate& day) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) moves back 2 days and a
    // Sunday (7) moves back 6.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return {monday, monday.addDays(6)};
}

QDate monthStart(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}
QDate monthEnd(const QDate& day) {
    // The 1st of the next month minus one day lands on the month's true last day, so a leap-year
    // February ends on the 29th.
    return monthStart(day).addMonths(1).addDays(-1);
}
} // namespace

std::pair<QDate, QDate> range(Kind kind, const QDate& today) {
    switch (kind) {
    case Kind::Today:
        return {today, today};
    case Kind::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Kind::DayBefore:
        return {today.addDays(-2), today.addDays(-2)};
    case Kind::Last3Days:
        // Two days back through today makes three days. Likewise -6 for Last7Days makes seven.
        return {today.addDays(-2), today};
    case Kind::Last7Days:
        return {today.addDays(-6), today};
    case Kind::ThisWeek:
        return week(today);
    case Kind::LastWeek:
        return week(today.addDays(-7));
    case Kind::WeekBefore:
        return week(today.addDays(-14));
    case Kind::ThisMonth:
        return {monthStart(today), monthEnd(today)};
    case Kind::LastMonth:
        return {monthStart(today).addMonths(-1), monthStart(today).addDays(-1)};
    case Kind::Last3Months:
        // The current month plus the two before it, from the 1st of the earliest to the last day
        // of this one.
        return {monthStart(today).addMonths(-2), monthEnd(today)};
    }
    // Reached only for a value outside the enum, which falls back to today alone.
    return {today, today};
}

} // namespace Period
