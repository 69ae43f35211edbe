/*
 * Writes the same note for each given number into CodeNotes, one upsert per code with one
 * timestamp for all, inside the caller's transaction; a later note on a code replaces its text and
 * time.
 */
#include "CodeNotes.h"

#include "Database.h"
#include "Seam.h"

namespace CodeNotes {

void note(QSqlDatabase db, const QStringList& codes, const QString& note) {
    const QString now = Database::dateTimeText(Seam::current().now());
    for (const QString& code : codes)
        Database::repeat(
            db,
            QStringLiteral(
                "insert into CodeNotes (CODE, Note, NotedAt) values (?, ?, ?) on conflict (CODE) do "
                "update set Note=excluded.Note, NotedAt=excluded.NotedAt"),
            {code, note, now});
}

} // namespace CodeNotes
