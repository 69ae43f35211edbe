#pragma once

#include "ValueLimits.h"

#include <QtGlobal>

// What one client may ask of the print service at once: a page that sends more is told
// so, and nothing of that request is done.
namespace ServiceLimits {
constexpr quint64 MessageBytes = 16 * 1024 * 1024;
constexpr int Documents = 10000;
constexpr int FieldsPerDocument = 200;
constexpr int ValueChars = ValueLimits::Chars;
constexpr int Connections = 32;
// Requests of one connection: a burst of Burst, then PerSecond each second.
constexpr int Burst = 100;
constexpr int PerSecond = 50;
// Copies of each document.
constexpr int Copies = 99;
// Finished tasks whose state getTaskStatus still tells.
constexpr int RememberedTasks = 200;
constexpr quint16 DefaultPort = 17521;
} // namespace ServiceLimits
