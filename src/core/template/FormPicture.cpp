/*
 * Turns a picture file or its bytes into the JPEG bytes a template stores. fromFile checks the
 * path, opens and size-checks the file, then hands the bytes to fromBytes. fromBytes identifies
 * the format from the content, returns JPEG data unchanged and re-encodes any other readable
 * picture as JPEG on a white background. Failures are thrown as AppError naming the file.
 */
#include "FormPicture.h"

#include "AppError.h"
#include "LiveFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace FormPicture {

namespace {

// Scans of forms are large but not huge; a picture beyond this is no form.
constexpr qint64 MaxFileBytes = 200ll * 1024 * 1024;

AppError noPicture(const QString& fileName) {
    return AppError(QStringLiteral("%1 不是可识别的图片（支持 JPEG、PNG、TIFF、BMP），未载入").arg(fileName));
}

} // namespace

QString openFilter() {
    return QStringLiteral(
        "图片文件(*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.bmp)|*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.bmp|"
        "所有文件(*.*)|*.*");
}

QByteArray fromFile(const QString& path) {
    LiveFiles::refuse(path);
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // The message tells a missing file apart from one that exists but cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取 %1：%2")
                           .arg(name, file.exists() ? QStringLiteral("没有读取权限或文件已被占用")
                                                    : QStringLiteral("文件不存在")));
    // Larger files are refused before anything is read into memory.
    if (file.size() > MaxFileBytes)
        throw noPicture(name);
    return fromBytes(file.readAll(), name);
}

QByteArray fromBytes(const QByteArray& bytes, const QString& fileName) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The content says what the picture is, whatever its file is called.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    QImage image;
    if (format.isEmpty() || !reader.read(&image) || image.isNull())
        throw noPicture(fileName);
    // JPEG input is returned byte for byte, so it does not lose quality to a second encoding.
    if (format == "jpeg")
        return bytes;
    // JPEG has no transparency: what is transparent in the picture is paper.
    QImage flat(image.size(), QImage::Format_RGB32);
    // The resolution is carried over so the picture keeps its physical size.
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(Qt::white);
    {
        // The painter is scoped so it has finished drawing before the image is encoded.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    if (!writer.write(flat))
        throw AppError(QStringLiteral("%1 无法转换为JPEG图片，未载入").arg(fileName));
    return jpeg;
}

} // namespace FormPicture
