#pragma once

#include <QDialog>
#include <functional>

class QDateEdit;

// "数据维护": clearing history and address book, backup and restore of the database.
class MaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    explicit MaintenanceDialog(QWidget* parent = nullptr);

    void clearRange();
    void clearAllBills();
    void clearSenders();
    void clearReceivers();
    void initialize();
    void backupAll();
    void restoreAll();
    // Whether a restore replaced the data: the caller loads its lists and template again.
    // A restore refused or failed leaves everything as it was.
    bool restored() const { return m_restored; }

    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }

private:
    QDateEdit* m_to = nullptr;
    QDateEdit* m_from = nullptr;
    // Asks, runs, and says "清除成功" (or the given text) or "错误：" and the message.
    void clear(const QString& question, const std::function<void()>& statements,
               const QString& success = QStringLiteral("清除成功"));

    bool m_restored = false;
};
