/*
 * Builds the two template sheets handed to users and saves either one: linkExcel pairs the contact
 * headers with one sample contact, codeExcel gives a single code column with three sample codes.
 * The save functions go through Seam for the file name, write the sheet with SpreadsheetWriter,
 * then open the written file.
 */
#include "ImportWorkbooks.h"

#include "Seam.h"
#include "SpreadsheetWriter.h"

namespace ImportWorkbooks {

SheetOut linkExcel() {
    SheetOut out;
    out.sheetName = QStringLiteral("导入格式");
    out.headers = {"联系人",   "公司名称", "手机",   "城市",   "地址",   "电话",   "地址(省)", "地址(市)",
                   "地址(镇)", "邮编",     "备注01", "备注02", "备注03", "备注04", "备注05"};
    // Fifteen values, one under each header in order; the five remark cells are left empty.
    out.rows.append({QStringLiteral("张三"), QStringLiteral("张三网店"), QStringLiteral("13800138000"),
                     QStringLiteral("杭州"), QStringLiteral("文三路100号"), QStringLiteral("0571-88886666"),
                     QStringLiteral("浙江省"), QStringLiteral("杭州市"), QStringLiteral("西湖区"),
                     QStringLiteral("310012"), QString(), QString(), QString(), QString(), QString()});
    return out;
}

SheetOut codeExcel() {
    SheetOut out;
    out.sheetName = QStringLiteral("编码");
    out.headers = {QStringLiteral("编码")};
    for (const char* code : {"A232001", "A232002", "A232003"})
        out.rows.append({QString::fromLatin1(code)});
    return out;
}

} // namespace ImportWorkbooks

namespace {
void saveWorkbook(const SheetOut& sheet) {
    const QString file =
        Seam::current().saveFileName(QStringLiteral("保存Excel格式"), SpreadsheetWriter::saveFilter(),
                                     QStringLiteral("Corvane导入格式.xls"), QStringLiteral("xls"));
    // An empty name, as from a cancelled dialog, writes nothing and opens nothing.
    if (file.isEmpty())
        return;
    SpreadsheetWriter::write(file, sheet);
    Seam::current().showDocument(file);
}
} // namespace

void saveLinkExcel() {
    saveWorkbook(ImportWorkbooks::linkExcel());
}

void saveCodeExcel() {
    saveWorkbook(ImportWorkbooks::codeExcel());
}
