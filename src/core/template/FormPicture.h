#pragma once

#include <QByteArray>
#include <QString>

// The scanned picture of a blank form, as a template stores it: JPEG bytes, which every
// copy of the program (the Windows edition too) reads from an exchange file.
namespace FormPicture {

// The filter of the file dialog: the pictures scanners and phones give.
QString openFilter();
// The picture in that file as the template stores it: a JPEG file as it is, any other
// picture Qt reads (PNG, TIFF, BMP, ...) converted to JPEG on white. AppError naming the
// file when it holds no picture.
QByteArray fromFile(const QString& path);
// As FromFile, for the bytes of a file.
QByteArray fromBytes(const QByteArray& bytes, const QString& fileName);

} // namespace FormPicture
