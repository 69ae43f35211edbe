/*
 * Writes and reads zip archives through libzip as ordered lists of name and bytes pairs. xlsx and
 * ods only build such lists for the smallest spreadsheet packages, which write then stores. read
 * opens an archive on its own and needs nothing from write.
 */
#include "ZipPackage.h"

#include <QFile>
#include <zip.h>

namespace ZipPackage {

bool write(const QString& path, const Members& members) {
    // The old file is removed first, so a failed write leaves no earlier package at the path.
    QFile::remove(path);
    int error = 0;
    // ZIP_CREATE with ZIP_TRUNCATE starts an empty archive even if a file appeared at the path in
    // between.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto& [name, bytes] : members) {
        // libzip reads the buffer when the archive is closed: it must outlive this loop, and
        // libzip frees it then. An empty member needs none (libzip would not free it).
        void* copy = nullptr;
        if (!bytes.isEmpty()) {
            copy = malloc(size_t(bytes.size()));
            memcpy(copy, bytes.constData(), size_t(bytes.size()));
        }
        // freep is 1 only for a malloc'd copy, so libzip frees exactly the buffers it was handed.
        zip_source_t* source = zip_source_buffer(zip, copy, zip_uint64_t(bytes.size()), copy ? 1 : 0);
        // Because of ZIP_FL_OVERWRITE, a repeated member name replaces the earlier member instead
        // of failing.
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
            // A source that was never added still belongs to the caller, and freeing it frees its
            // copy; when there is no source, the copy is freed by hand.
            if (source)
                zip_source_free(source);
            else
                free(copy);
            // zip_discard drops the archive without writing any of it.
            zip_discard(zip);
            return false;
        }
    }
    // The members are written only here; after a failed close the archive is still open, so it is
    // discarded.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

// Entries come back in index order. One that cannot be opened or stat'd is skipped instead of
// failing the whole read.
Members read(const QString& path) {
    Members members;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return members;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file || zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0) {
            if (file)
                zip_fclose(file);
            continue;
        }
        // The buffer is sized from the entry's uncompressed size.
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        members.append({QString::fromUtf8(st.name), bytes});
    }
    // Nothing was changed, so discarding only closes the archive.
    zip_discard(zip);
    return members;
}

// Four members: workbook.xml names one sheet "S" whose r:id rId1 resolves through
// workbook.xml.rels to worksheets/sheet1.xml, where sheetData is inserted. workbookPr lands inside
// workbook, before sheets.
Members xlsx(const QByteArray& sheetData, const QByteArray& workbookPr) {
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    return {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
            {"xl/workbook.xml",
             "<?xml version=\"1.0\"?><workbook " + ns +
                 " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                 workbookPr + "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" "
                                           "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" +
                                             sheetData + "</sheetData></worksheet>"}};
}

Members ods(const QByteArray& table) {
    // mimetype is the first member, where ODF packages place it; content.xml holds a single table
    // "S" with the given XML inside it.
    return {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
            {"content.xml",
             "<?xml version=\"1.0\"?><office:document-content "
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
             "<table:table table:name=\"S\">" +
                 table + "</table:table></office:spreadsheet></office:body></office:document-content>"}};
}

} // namespace ZipPackage
