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
    edtCode = new QLineEdit(QString(code).remove(QLatin1Char(' ')), this);
    QPalette yellow = edtCode->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    edtCode->setPalette(yellow);
    edtSpace = new QSpinBox(this);
    edtSpace->setRange(0, 10);
    edtSpace->setValue(Options::PostcodeSpacing.read().toInt());
    form->addRow(QStringLiteral("编号"), edtCode);
    form->addRow(QStringLiteral("间隔值"), edtSpace);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PostcodeDialog::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    edtCode->setFocus();
}

QString PostcodeDialog::Answer() const {
    return result() == Accepted ? PostCode::Space(edtCode->text(), edtSpace->value()) : QString();
}

void PostcodeDialog::Confirm() {
    // The spacing is remembered for next time; the code the user typed goes into the
    // waybill whether or not it could be.
    Guarded::Run([this] { Options::PostcodeSpacing.write(QString::number(edtSpace->value())); });
    accept();
}

QString SpacePostCode(const QString& code, QWidget* parent) {
    PostcodeDialog dialog(code, parent);
    dialog.exec();
    return dialog.Answer();
}
