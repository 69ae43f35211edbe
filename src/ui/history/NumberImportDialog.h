#pragma once

#include "ModalWindow.h"

class SheetPreview;

// "编码导入" from a workbook: the column "编码" becomes free numbers of the pool.
class NumberImportDialog : public ModalWindow {
    Q_OBJECT
public:
    explicit NumberImportDialog(QWidget* parent = nullptr);

    // Empty path: asks for the file.
    bool loadWorkbook(const QString& path = {});
    bool confirmImport();

    SheetPreview* preview() const { return m_preview; }

private:
    SheetPreview* m_preview = nullptr;
};
