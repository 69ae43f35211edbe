/*
 * Finds a column by header name and turns numeric spreadsheet values into the text a spreadsheet
 * program shows.
 */
#include "SheetData.h"

#include <QDateTime>
#include <cmath>

int SheetData::ColumnOf(const QString& header) const
{
    // Only the argument is trimmed; stored headers are compared as they are.
    for (int i = 0; i < headers.size(); ++i)
        if (headers[i].compare(header.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace CellText {

QString FromNumber(double value)
{
    // Integral values print without decimals or exponent: 13800138000 stays 13800138000 instead of
    // 1.3800138e+10.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', 15);
}

QString FromDateSerial(double serial)
{
    // Serial days become whole seconds; 1.5 gives 129600 seconds, one day twelve hours later, so
    // the time is shown.
    const qint64 seconds = qRound64(serial * 86400.0);
    const QDateTime t = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addSecs(seconds);
    if (seconds % 86400 == 0)
        return t.date().toString(QStringLiteral("yyyy-MM-dd"));
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace CellText
