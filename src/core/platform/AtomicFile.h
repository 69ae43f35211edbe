#pragma once

#include <QFileDevice>
#include <QString>

class QIODevice;
#include <functional>

// Files the program writes (PDFs, pictures, spreadsheets, exchange files, backups) appear
// only whole: the content goes to a temporary file beside the target, which takes the
// target's name only once everything was written and flushed to the disk. A failed write
// leaves neither a partial file nor a changed target.
namespace AtomicFile {

// A new name in the target's directory for the content being written.
QString tempPathFor(const QString& target);

// Flushes `temp` to the disk and renames it over `target`. False when that failed
// (`temp` is then left for the caller to remove).
bool replace(const QString& temp, const QString& target);

// `write` writes the whole content into the path it is given and answers whether that
// worked; then the file is put in place. Throws AppError (naming the target) on failure.
// A file of the program's own data gets `mode` before it takes its name.
void write(const QString& target, const std::function<bool(const QString& temp)>& write,
           QFileDevice::Permissions mode = {});
// The same through an open file: `write` fills it. What a file buffers is written and the
// error checked before the file takes its name: a disk that fills up at the last bytes
// fails the write (Qt's QSaveFile reports success then, with an empty file).
void write(const QString& target, const std::function<bool(QIODevice& out)>& write,
           QFileDevice::Permissions mode = {});

} // namespace AtomicFile
