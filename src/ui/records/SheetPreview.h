#pragma once

#include "MemDataSet.h"
#include "SheetData.h"

#include <QWidget>
#include <functional>

class QLabel;
class QTableView;

// The read-only preview of a workbook's first sheet, as both import windows show it:
// one column per title, every column 68 pixels wide, "第%d条 共%d条" below.
class SheetPreview : public QWidget {
    Q_OBJECT
public:
    explicit SheetPreview(QWidget* parent = nullptr);

    // Asks for a workbook and loads it; a file that cannot be read shows its message
    // and the preview keeps what it held. False when nothing was loaded.
    bool chooseAndLoad();
    // Loads the file (throws AppError).
    void load(const QString& path);

    using Progress = std::function<bool(int done, int total)>;
    // What an import did: rows added (0 when cancelled) and what the user should know
    // besides (rows it passed over).
    struct Outcome {
        int added = 0;
        QString note;
    };
    // "确定导入数据吗？共N条", then the import with a progress dialog that can cancel,
    // then "导入成功" with the note. False when there was nothing, the user declined or
    // cancelled, or nothing could be added.
    bool confirmAndImport(const std::function<Outcome(const Progress&)>& import);

    // The rows read, as they will be imported.
    MemDataSet& rows() { return m_rows; }
    const MemDataSet& rows() const { return m_rows; }
    QTableView* grid() const { return m_grid; }
    QLabel* statusLabel() const { return m_status; }
    QString statusText() const;

private:
    MemDataSet m_rows;
    QTableView* m_grid = nullptr;
    QLabel* m_status = nullptr;
    void updateStatus();
};
