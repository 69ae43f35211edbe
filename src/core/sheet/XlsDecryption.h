#pragma once

#include <QByteArray>

// Workbooks that Excel and LibreOffice protect against changes (workbook structure or
// sheets protected, no password to open) are still encrypted, with the key every Excel
// knows ("VelvetSweatshop"). Such a workbook is read as Excel reads it: its stream is
// decrypted with that key. A workbook that needs a password to open stays closed.
namespace XlsDecryption {

// The Workbook stream with its records decrypted, given the stream and the data of its
// FILEPASS record; a null array when the workbook needs a password of its own or uses an
// encryption this reader does not know.
QByteArray decryptWithDefaultKey(const QByteArray& stream, const QByteArray& filePass);

} // namespace XlsDecryption
