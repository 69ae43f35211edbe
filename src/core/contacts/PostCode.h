#pragma once

#include <QString>

namespace PostCode {
// Blanks removed, then `spacing` blanks between every two adjacent characters.
QString space(const QString& code, int spacing);
} // namespace PostCode
