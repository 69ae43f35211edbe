#include "ImportWorkbooks.h"

#include "Seam.h"
#include "SpreadsheetWriter.h"

namespace ImportWorkbooks {

SheetOut LinkExcel() {
    SheetOut out;
    out.sheetName = QStringLiteral("导入格式");
    out.headers = {"联系人",   "公司名称", "手机",   "城市",   "地址",   "电话",   "地址(省)", "地址(市)",
                   "地址(镇)", "邮编",     "备注01", "备注02", "备注03", "备注04", "备注05"};
    out.rows.append({QStringLiteral("张三"), QStringLiteral("张三网店"), QStringLiteral("13800138000"),
                     QStringLiteral("杭州"), QStringLiteral("文三路100号"), QStringLiteral("0571-88886666"),
                     QStringLiteral("浙江省"), QStringLiteral("杭州市"), QStringLiteral("西湖区"),
                     QStringLiteral("310012"), QString(), QString(), QString(), QString(), QString()});
    return out;
}

SheetOut CodeExcel() {
    SheetOut out;
    out.sheetName = QStringLiteral("编码");
    out.headers = {QStringLiteral("编码")};
    for (const char* code : {"A232001", "A232002", "A232003"})
        out.rows.append({QString::fromLatin1(code)});
    return out;
}

} // namespace ImportWorkbooks

namespace {
void SaveWorkbook(const SheetOut& sheet) {
    const QString file =
        Seam::Current().SaveFileName(QStringLiteral("保存Excel格式"), SpreadsheetWriter::SaveFilter(),
                                     QStringLiteral("Corvane导入格式.xls"), QStringLiteral("xls"));
    if (file.isEmpty())
        return;
    SpreadsheetWriter::Write(file, sheet);
    Seam::Current().ShowDocument(file);
}
} // namespace

void SaveLinkExcel() {
    SaveWorkbook(ImportWorkbooks::LinkExcel());
}

void SaveCodeExcel() {
    SaveWorkbook(ImportWorkbooks::CodeExcel());
}
