#include "TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TextEncoding {

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

QString DecodeLegacy(const QByteArray& bytes) {
    if (IsValidUtf8(bytes)) {
        QString text = QString::fromUtf8(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return DecodeGb18030(bytes);
}

QByteArray EncodeGb18030(const QString& text) {
    QStringEncoder gb("GB18030");
    if (!gb.isValid())
        return text.toUtf8();
    return gb(text);
}

QString DecodeGb18030(const QByteArray& bytes) {
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        return QString::fromLatin1(bytes);
    return gb(bytes);
}

} // namespace TextEncoding
