#pragma once

#include <QDialog>

class QLineEdit;

// "模板重命名": asks for another name while an imported template's name is taken.
class RenameTemplateDialog : public QDialog {
    Q_OBJECT
public:
    RenameTemplateDialog(const QString& name, QWidget* parent = nullptr);
    void acceptName();

    QLineEdit* nameEdit = nullptr;
    bool m_confirmed = false;
    QString m_newName;
};

// The dialog preset with the name; true and the new name when confirmed.
bool RenameTemplate(QString& name, QWidget* parent = nullptr);
