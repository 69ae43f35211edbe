#pragma once

#include "TFrmRoot.h"

class SheetPreview;

// "编码导入" from a workbook: the column "编码" becomes free numbers of the pool.
class TFrmCodeExcel : public TFrmRoot {
    Q_OBJECT
public:
    explicit TFrmCodeExcel(QWidget* parent = nullptr);

    // Empty path: asks for the file.
    bool LoadWorkbook(const QString& path = {});
    bool ConfirmImport();

    SheetPreview* Preview = nullptr;
};
