/*
 * Writes the same note for each code into CodeNotes with one shared timestamp taken from the Seam
 * clock; a code already present has its note and time replaced.
 */
#include "CodeNotes.h"

#include "Seam.h"
#include "TDM.h"

namespace CodeNotes {

void Note(QSqlDatabase db, const QStringList& codes, const QString& note)
{
    const QString now = TDM::DateTimeText(Seam::Current().Now());
    for (const QString& code : codes)
        TDM::Repeat(db, QStringLiteral("insert into CodeNotes (CODE, Note, NotedAt) values (?, ?, ?) on conflict (CODE) do "
                                       "update set Note=excluded.Note, NotedAt=excluded.NotedAt"),
                    {code, note, now});
}

} // namespace CodeNotes
