#pragma once

#include "AppError.h"

class QSqlError;

// A failed statement as the user reads it: what went wrong in Chinese, the engine's own
// words after it in parentheses (they help support, but are not the message).
AppError dbError(const QSqlError& error);
// The same for an engine result code and text outside Qt SQL (the backup interface).
AppError dbError(int code, const QString& engineText);
// Why a connection to the shared database failed, as the user reads it: the reason in
// Chinese, the client library's words after it in parentheses.
QString connectFailure(const QString& engineText);
// How long a statement waits for another program's write before it fails.
constexpr int DbBusyTimeoutMs = 30000;

// The connection to the shared database broke: work under way is lost (the server rolls
// it back), what was committed stays. A caller that already did something outside the
// database (pages sent to the printer) keeps that aside to record it later.
class LostConnection : public AppError {
public:
    using AppError::AppError;
};
