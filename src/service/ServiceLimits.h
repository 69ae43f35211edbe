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
// Pages whose origin the user is being asked about hold no connection slot; their number,
// the origins waiting for a question, what each may send meanwhile and how long it waits
// are small.
constexpr int Unadmitted = 16;
constexpr int OriginsAsked = 3;
constexpr quint64 UnadmittedMessageBytes = 4096;
constexpr int UnadmittedFrames = 4;
constexpr int UnadmittedSeconds = 60;
// A client that sends no valid request this soon after it was admitted is closed.
constexpr int FirstMessageSeconds = 5;
// Wrong tokens: each one doubles the wait before the next is checked, up to this.
constexpr int TokenWaitMaxSeconds = 60;
// The printer list is asked of the print system at most this often.
constexpr int PrinterListSeconds = 10;
// Requests of one connection: a burst of Burst, then PerSecond each second.
constexpr int Burst = 100;
constexpr int PerSecond = 50;
// Copies of each document.
constexpr int Copies = 99;
// Finished tasks whose state getTaskStatus still tells.
constexpr int RememberedTasks = 200;
constexpr quint16 DefaultPort = 17521;
} // namespace ServiceLimits
