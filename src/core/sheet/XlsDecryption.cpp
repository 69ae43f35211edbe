#include "XlsDecryption.h"

#include <QCryptographicHash>
#include <QStringEncoder>
#include <QtEndian>
#include <array>
#include <functional>

namespace {

const QString DefaultPassword = QStringLiteral("VelvetSweatshop");
constexpr qsizetype BlockBytes = 1024;

class Rc4 {
public:
    explicit Rc4(const QByteArray& key) {
        for (int i = 0; i < 256; ++i)
            m_state[i] = quint8(i);
        quint8 j = 0;
        for (int i = 0; i < 256; ++i) {
            j = quint8(j + m_state[i] + quint8(key[i % key.size()]));
            std::swap(m_state[i], m_state[j]);
        }
    }
    void apply(char* data, qsizetype count) {
        for (qsizetype n = 0; n < count; ++n) {
            m_i = quint8(m_i + 1);
            m_j = quint8(m_j + m_state[m_i]);
            std::swap(m_state[m_i], m_state[m_j]);
            data[n] = char(quint8(data[n]) ^ m_state[quint8(m_state[m_i] + m_state[m_j])]);
        }
    }

private:
    std::array<quint8, 256> m_state{};
    quint8 m_i = 0;
    quint8 m_j = 0;
};

QByteArray passwordBytes() {
    return QStringEncoder(QStringConverter::Utf16LE).encode(DefaultPassword);
}

QByteArray blockBytes(quint32 block) {
    QByteArray out(4, '\0');
    qToLittleEndian(block, out.data());
    return out;
}

using KeyOfBlock = std::function<QByteArray(quint32)>;

// RC4 with MD5 (the encryption of Excel 97 and of LibreOffice).
KeyOfBlock standardKey(const QByteArray& salt) {
    const QByteArray h0 = QCryptographicHash::hash(passwordBytes(), QCryptographicHash::Md5).left(5);
    QByteArray buffer;
    for (int i = 0; i < 16; ++i)
        buffer += h0 + salt;
    const QByteArray h1 = QCryptographicHash::hash(buffer, QCryptographicHash::Md5).left(5);
    return [h1](quint32 block) {
        return QCryptographicHash::hash(h1 + blockBytes(block), QCryptographicHash::Md5);
    };
}

// RC4 with SHA-1 through CryptoAPI (Excel 2002 and later).
KeyOfBlock cryptoApiKey(const QByteArray& salt, int keyBits) {
    const QByteArray h0 = QCryptographicHash::hash(salt + passwordBytes(), QCryptographicHash::Sha1);
    return [h0, keyBits](quint32 block) {
        const QByteArray h = QCryptographicHash::hash(h0 + blockBytes(block), QCryptographicHash::Sha1);
        // A 40-bit key is used as 128 bits with zeros after it.
        return keyBits == 40 ? h.left(5) + QByteArray(11, '\0') : h.left(keyBits / 8);
    };
}

// Whether the key of block 0 turns the encrypted verifier into the one its hash names.
bool verifies(const KeyOfBlock& key, QByteArray verifier, QByteArray hash,
              QCryptographicHash::Algorithm alg) {
    Rc4 rc4(key(0));
    rc4.apply(verifier.data(), verifier.size());
    rc4.apply(hash.data(), hash.size());
    return QCryptographicHash::hash(verifier, alg) == hash;
}

// Records whose data is never encrypted.
bool isPlain(quint16 type) {
    switch (type) {
    case 0x0809: // BOF
    case 0x002F: // FILEPASS
    case 0x0194: // USREXCL
    case 0x0195: // FILELOCK
    case 0x00E1: // INTERFACEHDR
    case 0x0196: // RRDINFO
    case 0x0138: // RRDHEAD
        return true;
    default:
        return false;
    }
}

} // namespace

// The key for the encryption the FILEPASS data describes, or none when the default
// password does not open it.
XlsDecryption::KeyOfBlock XlsDecryption::keyFor(const QByteArray& filePass) {
    auto u16 = [&filePass](qsizetype at) { return qFromLittleEndian<quint16>(filePass.constData() + at); };
    auto u32 = [&filePass](qsizetype at) { return qFromLittleEndian<quint32>(filePass.constData() + at); };
    if (filePass.size() < 6 || u16(0) != 1) // not RC4 (XOR obfuscation, or damage)
        return {};
    const quint16 major = u16(2);
    const quint16 minor = u16(4);
    if (major == 1 && minor == 1) {
        if (filePass.size() < 6 + 48)
            return {};
        KeyOfBlock key = standardKey(filePass.mid(6, 16));
        return verifies(key, filePass.mid(22, 16), filePass.mid(38, 16), QCryptographicHash::Md5)
                   ? key
                   : KeyOfBlock{};
    }
    if (major >= 2 && major <= 4 && minor == 2) {
        if (filePass.size() < 14)
            return {};
        const quint32 headerSize = u32(10);
        const qsizetype header = 14;
        const qsizetype verifier = header + qsizetype(headerSize);
        if (headerSize < 32 || headerSize > 1024 || filePass.size() < verifier + 4 + 16 + 16 + 4 + 20)
            return {};
        int keyBits = int(u32(header + 16));
        if (keyBits == 0)
            keyBits = 40;
        if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0 || u32(verifier) != 16 ||
            u32(verifier + 36) != 20)
            return {};
        KeyOfBlock key = cryptoApiKey(filePass.mid(verifier + 4, 16), keyBits);
        return verifies(key, filePass.mid(verifier + 20, 16), filePass.mid(verifier + 40, 20),
                        QCryptographicHash::Sha1)
                   ? key
                   : KeyOfBlock{};
    }
    return {};
}

std::optional<XlsDecryption> XlsDecryption::withDefaultKey(const QByteArray& filePass) {
    KeyOfBlock key = keyFor(filePass);
    if (!key)
        return std::nullopt;
    return XlsDecryption(std::move(key));
}

// The key changes every 1024 bytes of the stream; record headers are not encrypted but
// use up their place in the key stream.
void XlsDecryption::decrypt(quint16 type, QByteArray& data, qint64 offset) {
    if (isPlain(type))
        return;
    // A BOUNDSHEET's offset of its sheet stays readable.
    for (qsizetype i = type == 0x0085 ? std::min<qsizetype>(4, data.size()) : 0; i < data.size(); ++i) {
        const qint64 at = offset + i;
        if (at / BlockBytes != m_block) {
            m_block = at / BlockBytes;
            m_keyStream = QByteArray(BlockBytes, '\0');
            Rc4(m_key(quint32(m_block))).apply(m_keyStream.data(), BlockBytes);
        }
        data[i] = char(data[i] ^ m_keyStream[at % BlockBytes]);
    }
}
