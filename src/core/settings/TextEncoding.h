#pragma once

#include <QByteArray>
#include <QString>

// Text from the Windows world arrives in the ANSI code page (GBK); everything this
// program writes itself is UTF-8.
namespace TextEncoding {
bool isValidUtf8(const QByteArray& bytes);
// Whether bytes of unknown encoding are UTF-8: valid UTF-8 that does not read as letters
// of alphabets no waybill is written in (GBK bytes can be valid UTF-8 by chance: "宅" is
// D5 AC, which UTF-8 reads as the Armenian "լ").
bool isUtf8Text(const QByteArray& bytes);
// UTF-8 (a leading BOM dropped) when IsUtf8Text, else GB18030, a superset of GBK.
QString decodeLegacy(const QByteArray& bytes);
// GB18030: the same bytes as GBK for every GBK character, and every other character too,
// so text written for the Windows world comes back exactly.
QByteArray encodeGb18030(const QString& text);
QString decodeGb18030(const QByteArray& bytes);
} // namespace TextEncoding
