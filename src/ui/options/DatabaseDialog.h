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
    DbSettings Chosen() const;

    QRadioButton* rbLocal = nullptr;
    QRadioButton* rbShared = nullptr;
    QLineEdit* edtHost = nullptr;
    QSpinBox* edtPort = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnOk = nullptr;
    QLabel* lblResult = nullptr;

private:
    void UpdateEnabled();
    void TestConnection();
    // False (with the reason shown) when the shared settings are incomplete.
    bool Complete();
};
