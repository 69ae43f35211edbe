/*
 * Tells UTF-8 bytes from GBK ones and converts between QString and GB18030. isUtf8Text decodes
 * strictly as UTF-8, then distrusts a result that holds C1 controls or two-byte letters past
 * Latin-1, unless GB18030 fails on the same bytes. decodeLegacy decodes according to that answer.
 * The GB18030 functions fall back to UTF-8 or Latin-1 when Qt has no such codec.
 */
#include "TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace TextEncoding {

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

bool isUtf8Text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    // Two-byte UTF-8 past Latin-1 (Greek, Cyrillic, Armenian, Hebrew, Arabic, ...) and C1
    // controls are what GBK pairs turn into; a GBK reading without a fault wins then.
    const bool foreign = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x80 && u <= 0x9F) || (u >= 0x100 && u <= 0x7FF);
    });
    if (!foreign)
        return true;
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    // Without a GB18030 codec, the UTF-8 reading stands.
    if (!gb.isValid())
        return true;
    const QString asGbk = gb(bytes);
    // The bytes D5 AC from the header read as one GB18030 character without fault, so the answer
    // for them is false.
    return gb.hasError() || asGbk.contains(QChar::ReplacementCharacter);
}

QString decodeLegacy(const QByteArray& bytes) {
    if (isUtf8Text(bytes)) {
        QString text = QString::fromUtf8(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return decodeGb18030(bytes);
}

QByteArray encodeGb18030(const QString& text) {
    QStringEncoder gb("GB18030");
    if (!gb.isValid())
        return text.toUtf8();
    return gb(text);
}

QString decodeGb18030(const QByteArray& bytes) {
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        return QString::fromLatin1(bytes);
    return gb(bytes);
}

} // namespace TextEncoding
