#pragma once

#include "ModalWindow.h"

class ColumnMapView;
class QRadioButton;
class SheetPreview;

// "从Excel导入联系人": hands out the import workbook, previews a filled one and adds its
// rows to the address book as senders or receivers.
class ContactImportDialog : public ModalWindow {
    Q_OBJECT
public:
    explicit ContactImportDialog(QWidget* parent = nullptr);

    // Load and preview, then the blank-row rule; the mapping proposes a field for each
    // column. Empty path: asks for the file.
    bool loadWorkbook(const QString& path = {});
    // Refuses a mapping without receiver column; asks "确定导入数据吗？共N条", imports
    // everything in one transaction, "导入成功"; remembers the mapping.
    bool confirmImport();

    QRadioButton* receiverButton() const { return m_receiver; }
    QRadioButton* senderButton() const { return m_sender; }
    SheetPreview* preview() const { return m_preview; }
    ColumnMapView* map() const { return m_map; }

private:
    ColumnMapView* m_map = nullptr;
    SheetPreview* m_preview = nullptr;
    QRadioButton* m_sender = nullptr;
    QRadioButton* m_receiver = nullptr;
};
