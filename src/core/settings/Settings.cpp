#include "Settings.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "IniDoc.h"
#include "Seam.h"
#include "TextEncoding.h"

#include <QFile>

IniDoc readIniFile(const QString& fileName) {
    QFile file(AppPaths::filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniDoc::fromText(TextEncoding::decodeLegacy(file.readAll()));
}

void writeIniFile(const QString& fileName, const IniDoc& doc) {
    const QString path = AppPaths::filePath(fileName);
    const QByteArray text = doc.toText().toUtf8();
    try {
        AtomicFile::write(
            path, [&text](QIODevice& out) { return out.write(text) == text.size(); }, AppPaths::fileMode());
    } catch (const AppError&) {
        throw AppError(QStringLiteral("设置没有保存：无法写入 %1（Unable to write to %1）").arg(path));
    }
}

QString readIniStr(const QString& fileName, const QString& section, const QString& key, const QString& def) {
    return readIniFile(fileName).value(section, key, def);
}

void writeIniStr(const QString& fileName, const QString& section, const QString& key, const QString& value) {
    IniDoc doc = readIniFile(fileName);
    doc.setValue(section, key, value);
    writeIniFile(fileName, doc);
}
