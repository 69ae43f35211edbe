#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;

// "模板重命名": asks for another name while an imported template's name is taken.
class RenameTemplateDialog : public QDialog {
    Q_OBJECT
public:
    RenameTemplateDialog(const QString& name, QWidget* parent = nullptr);
    void acceptName();

    QLineEdit* nameBox() const { return m_nameEdit; }
    // The name typed when 确定 was chosen; nothing when the user cancelled.
    std::optional<QString> chosenName() const;

private:
    bool m_confirmed = false;
    QString m_newName;
    QLineEdit* m_nameEdit = nullptr;
};

// The dialog preset with the name; true and the new name when confirmed.
bool renameTemplate(QString& name, QWidget* parent = nullptr);
