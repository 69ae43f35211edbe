#pragma once

#include <QByteArray>
#include <QString>

// Text from the Windows world arrives in the ANSI code page (GBK); everything this
// program writes itself is UTF-8.
namespace TextEncoding {
bool IsValidUtf8(const QByteArray& bytes);
// UTF-8 (a leading BOM dropped) when the bytes are valid UTF-8, else GB18030, a superset of GBK.
QString DecodeLegacy(const QByteArray& bytes);
// GB18030: the same bytes as GBK for every GBK character, and every other character too,
// so text written for the Windows world comes back exactly.
QByteArray EncodeGb18030(const QString& text);
QString DecodeGb18030(const QByteArray& bytes);
} // namespace TextEncoding
