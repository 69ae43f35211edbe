/*
 * Edits a code and a spacing from 0 to 10 and, when accepted, answers the code spaced by
 * PostCode::space. The spacing starts from Options::PostcodeSpacing and is written back on
 * confirm. spacePostCode runs the dialog modally and returns that answer.
 */
#include "PostcodeDialog.h"

#include "Guarded.h"
#include "Options.h"
#include "PostCode.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

PostcodeDialog::PostcodeDialog(const QString& code, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("邮编"));
    auto* form = new QFormLayout(this);
    // Blanks are removed, so a code that was spaced before is edited bare and spaced afresh.
    m_code = new QLineEdit(QString(code).remove(QLatin1Char(' ')), this);
    QPalette yellow = m_code->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    m_code->setPalette(yellow);
    m_spacing = new QSpinBox(this);
    m_spacing->setRange(0, 10);
    // A stored value that is not a number reads as 0, and the spin box clamps anything above 10.
    m_spacing->setValue(Options::PostcodeSpacing.read().toInt());
    form->addRow(QStringLiteral("编号"), m_code);
    form->addRow(QStringLiteral("间隔值"), m_spacing);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PostcodeDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_code->setFocus();
}

QString PostcodeDialog::answer() const {
    // result() is Accepted only after confirm, so a closed or cancelled dialog answers an empty
    // string.
    return result() == Accepted ? PostCode::space(m_code->text(), m_spacing->value()) : QString();
}

void PostcodeDialog::confirm() {
    // The spacing is remembered for next time; the code the user typed goes into the
    // waybill whether or not it could be.
    Guarded::run([this] { Options::PostcodeSpacing.write(QString::number(m_spacing->value())); });
    accept();
}

QString spacePostCode(const QString& code, QWidget* parent) {
    PostcodeDialog dialog(code, parent);
    dialog.exec();
    return dialog.answer();
}
