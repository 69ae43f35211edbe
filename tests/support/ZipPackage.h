#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Zip packages (.xlsx, .ods) built by the tests, member by member.
namespace ZipPackage {
using Members = QList<std::pair<QString, QByteArray>>;
bool Write(const QString& path, const Members& members);
// The members of a package; empty when it cannot be read.
Members Read(const QString& path);
// A minimal .xlsx whose first sheet is this sheetData XML (inline strings need no table).
Members Xlsx(const QByteArray& sheetData, const QByteArray& workbookPr = {});
// A minimal .ods whose first table is this XML.
Members Ods(const QByteArray& table);
} // namespace ZipPackage
