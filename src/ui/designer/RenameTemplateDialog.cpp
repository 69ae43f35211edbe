/*
 * A modal dialog asks for a new template name, starting from the taken one; renameTemplate runs it
 * and writes the name back only when 确定 was pressed.
 */
#include "RenameTemplateDialog.h"
#include "Guarded.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameTemplateDialog::RenameTemplateDialog(const QString& name, QWidget* parent)
    : QDialog(parent), m_newName(name) {
    setWindowTitle(QStringLiteral("模板重命名"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("模板名称已存在，请重新指定一个名称"), this));
    m_nameEdit = new QLineEdit(name, this);
    QFont big = m_nameEdit->font();
    big.setPointSize(big.pointSize() + 4);
    m_nameEdit->setFont(big);
    layout->addWidget(m_nameEdit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    Guarded::connect(buttons, &QDialogButtonBox::accepted, this, [this] { acceptName(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The size is fixed at the layout's hint, which is taken only after every widget has been
    // added.
    setFixedSize(sizeHint());
}

void RenameTemplateDialog::acceptName() {
    // The flag is set before accept(), so chosenName() returns the text read here; an empty box is
    // taken as an empty name.
    m_confirmed = true;
    m_newName = m_nameEdit->text();
    accept();
}

std::optional<QString> RenameTemplateDialog::chosenName() const {
    return m_confirmed ? std::optional<QString>(m_newName) : std::nullopt;
}

bool renameTemplate(QString& name, QWidget* parent) {
    RenameTemplateDialog dialog(name, parent);
    dialog.exec();
    const std::optional<QString> chosen = dialog.chosenName();
    if (chosen)
        name = *chosen;
    // Name "A" edited to "B" and confirmed gives "B" and true; cancelling or closing the dialog
    // keeps "A" and returns false.
    return chosen.has_value();
}
