#include "Settings.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "IniDoc.h"
#include "Seam.h"
#include "TextEncoding.h"

#include <QFile>

IniDoc ReadIniFile(const QString& fileName) {
    QFile file(AppPaths::FilePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniDoc::FromText(TextEncoding::DecodeLegacy(file.readAll()));
}

void WriteIniFile(const QString& fileName, const IniDoc& doc) {
    const QString path = AppPaths::FilePath(fileName);
    const QByteArray text = doc.ToText().toUtf8();
    try {
        AtomicFile::Write(
            path, [&text](QIODevice& out) { return out.write(text) == text.size(); }, AppPaths::FileMode());
    } catch (const AppError&) {
        throw AppError(QStringLiteral("设置没有保存：无法写入 %1（Unable to write to %1）").arg(path));
    }
}

QString ReadIniStr(const QString& fileName, const QString& section, const QString& key, const QString& def) {
    return ReadIniFile(fileName).Value(section, key, def);
}

void WriteIniStr(const QString& fileName, const QString& section, const QString& key, const QString& value) {
    IniDoc doc = ReadIniFile(fileName);
    doc.SetValue(section, key, value);
    WriteIniFile(fileName, doc);
}
