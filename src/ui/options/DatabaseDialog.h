#pragma once

#include "DbSettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// 数据库设置: this computer's own database, or a PostgreSQL database several stations
// share; a connection can be tried before switching. The password is kept for this run
// only, never written.
class DatabaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit DatabaseDialog(QWidget* parent = nullptr);
    // The settings as the boxes show them.
    DbSettings chosen() const;

    QRadioButton* localButton() const { return m_local; }
    QRadioButton* sharedButton() const { return m_shared; }
    QLineEdit* hostBox() const { return m_host; }
    QSpinBox* portBox() const { return m_port; }
    QLineEdit* databaseBox() const { return m_database; }
    QLineEdit* userBox() const { return m_user; }
    QLineEdit* passwordBox() const { return m_password; }
    QPushButton* testButton() const { return m_testButton; }
    QPushButton* okButton() const { return m_okButton; }
    QLabel* resultLabel() const { return m_result; }

private:
    QRadioButton* m_shared = nullptr;
    QRadioButton* m_local = nullptr;
    QLabel* m_result = nullptr;
    QLineEdit* m_user = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_host = nullptr;
    QPushButton* m_testButton = nullptr;
    QPushButton* m_okButton = nullptr;
    void updateEnabled();
    void testConnection();
    // False (with the reason shown) when the shared settings are incomplete.
    bool complete();
};
