#pragma once

#include <QDialog>

class QLineEdit;
class QSpinBox;

// "邮编": spaces out a postcode or code for forms that print one character per box.
class PostcodeDialog : public QDialog {
    Q_OBJECT
public:
    explicit PostcodeDialog(const QString& code, QWidget* parent = nullptr);
    // The spaced text; the spacing is remembered for next time. Empty when cancelled.
    QString answer() const;
    void confirm();

    QLineEdit* codeBox() const { return m_code; }
    QSpinBox* spacingBox() const { return m_spacing; }

private:
    QSpinBox* m_spacing = nullptr;
    QLineEdit* m_code = nullptr;
};

// Opens the dialog on the code (blanks removed) and answers the spaced text, or empty.
QString spacePostCode(const QString& code, QWidget* parent = nullptr);
