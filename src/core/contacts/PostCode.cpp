/*
 * Drops a post code's blanks, then puts `spacing` blanks (none if negative) between characters:
 * "100 080" with 1 gives "1 0 0 0 8 0".
 */
#include "PostCode.h"

namespace PostCode {

QString space(const QString& code, int spacing) {
    QString clean = code;
    clean.remove(QLatin1Char(' '));
    QString out;
    const QString gap(std::max(0, spacing), QLatin1Char(' '));
    for (qsizetype i = 0; i < clean.size(); ++i) {
        if (i > 0)
            out += gap;
        out += clean[i];
    }
    return out;
}

} // namespace PostCode
