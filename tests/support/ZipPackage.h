#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Zip packages (.xlsx, .ods) built by the tests, member by member.
namespace ZipPackage {
using Members = QList<std::pair<QString, QByteArray>>;
bool write(const QString& path, const Members& members);
// The members of a package; empty when it cannot be read.
Members read(const QString& path);
// A minimal .xlsx whose first sheet is this sheetData XML (inline strings need no table).
Members xlsx(const QByteArray& sheetData, const QByteArray& workbookPr = {});
// A minimal .ods whose first table is this XML.
Members ods(const QByteArray& table);
} // namespace ZipPackage
