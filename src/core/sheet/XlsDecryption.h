#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

// Workbooks that Excel and LibreOffice protect against changes (workbook structure or
// sheets protected, no password to open) are still encrypted, with the key every Excel
// knows ("VelvetSweatshop"). Such a workbook is read as Excel reads it: its records are
// decrypted with that key. A workbook that needs a password to open stays closed.
class XlsDecryption {
public:
    // The decryption of the records after a FILEPASS record with this data; none when the
    // workbook needs a password of its own or uses an encryption this reader does not know.
    static std::optional<XlsDecryption> withDefaultKey(const QByteArray& filePass);

    // Decrypts the data of one record of the given type, which starts at `offset` of the
    // Workbook stream.
    void decrypt(quint16 type, QByteArray& data, qint64 offset);

private:
    using KeyOfBlock = std::function<QByteArray(quint32)>;
    explicit XlsDecryption(KeyOfBlock key) : m_key(std::move(key)) {}
    static KeyOfBlock keyFor(const QByteArray& filePass);

    KeyOfBlock m_key;
    qint64 m_block = -1;
    QByteArray m_keyStream; // of m_block
};
