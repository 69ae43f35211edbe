#pragma once

// The longest value the program takes into one field, wherever it comes from (a web
// page, a text table): far beyond any name, address or remark, and small enough that
// nobody's mistake fills the memory.
namespace ValueLimits {
constexpr int Chars = 4000;
} // namespace ValueLimits
