/*
 * Reads and writes the INI files of the data directory, each name resolved by AppPaths::filePath.
 * Reading decodes UTF-8 or GB18030 into an IniDoc and treats a file that cannot be opened as
 * empty. Writing first checks that an existing file is readable and writable, then replaces it
 * through AtomicFile as UTF-8. The single-key helpers load the whole document, change one key and
 * write it all back, so the other keys are kept.
 */
#include "Settings.h"

#include "AppError.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "IniDoc.h"
#include "Seam.h"
#include "TextEncoding.h"

#include <QFile>
#include <QFileInfo>

IniDoc readIniFile(const QString& fileName) {
    QFile file(AppPaths::filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniDoc::fromText(TextEncoding::decodeLegacy(file.readAll()));
}

namespace {

// True only when the file exists and still cannot be opened; a missing file counts as readable.
bool unreadable(const QString& path) {
    QFile file(path);
    return file.exists() && !file.open(QIODevice::ReadOnly);
}

} // namespace

void requireReadable(const QString& fileName) {
    const QString path = AppPaths::filePath(fileName);
    if (unreadable(path))
        throw AppError(
            QStringLiteral("无法读取 %1（%2）：没有读取权限。程序没有打开数据库，也没有改动任何文件；"
                           "请检查这个文件的权限和所有者。")
                .arg(fileName, path));
}

void writeIniFile(const QString& fileName, const IniDoc& doc) {
    const QString path = AppPaths::filePath(fileName);
    // An unreadable file would have read as empty, so the document passed in could lack the keys
    // it holds.
    if (unreadable(path))
        throw AppError(
            QStringLiteral("设置没有保存：无法读取 %1，改写它会丢掉其中的其他设置（Unable to write to %1）")
                .arg(path));
    // A missing file passes both checks and is created by the write.
    if (QFileInfo::exists(path) && !QFileInfo(path).isWritable())
        throw AppError(QStringLiteral("设置没有保存：%1 是只读文件（Unable to write to %1）").arg(path));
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
