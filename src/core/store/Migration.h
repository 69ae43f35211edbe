#pragma once

struct DbSettings;

// Moving a station's data to a shared database and back.
namespace Migration {
// The open store (the data directory's DB.db) into a shared database: its tables created
// when it has none; refused, with nothing changed, when they hold rows. One transaction
// on the shared database; IDs kept. Answers the rows copied.
int toShared(const DbSettings& shared);
// A shared database into a new DB.db of the current data directory, which must have
// none yet. The file appears only when complete. Answers the rows copied.
int fromShared(const DbSettings& shared);
} // namespace Migration
