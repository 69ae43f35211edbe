#pragma once

#include <QString>

// The print service's access token: kept in config.ini only as a salted key derived from
// it ("pbkdf2:SALT:KEY"), never as typed.
namespace AccessToken {

// The stored form of a token; empty for none.
QString stored(const QString& token);
// Whether a client's token is the one stored (none stored: every client may).
bool matches(const QString& stored, const QString& given);
// The stored form from config.ini; a token written there by hand is replaced by its stored
// form first (when the file cannot be written, the hand-written token still works and the
// message says why it stays in the clear).
QString load(QString* message);

} // namespace AccessToken
