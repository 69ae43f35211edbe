/*
 * Edits one address-book contact of the type given at construction, "S" for a sender and otherwise
 * a receiver. The constructor hooks new-record defaults and the pre-save checks into the dataset
 * from rows(), and replaces the save-and-add click handler. bindFields lays out label and edit
 * pairs bound to dataset fields and marks the required ones. Before a record is written,
 * qMainBeforePost completes the address fields, stamps the creation time on new records and runs
 * the checks. Any failed check goes to refuse(), which shows the message, moves the focus and
 * throws EAbort so nothing is posted.
 */
#include "ContactEditDialog.h"

#include "AddressFields.h"
#include "AppError.h"
#include "Contacts.h"
#include "Database.h"
#include "DbControls.h"
#include "FieldEdit.h"
#include "Guarded.h"
#include "Messages.h"
#include "Seam.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A required box takes the tooltip-base colour as its background, and its label turns blue.
void markRequired(QWidget* box, QLabel* label) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    box->setPalette(p);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(blue);
}
} // namespace

ContactEditDialog::ContactEditDialog(const QString& type, QWidget* parent)
    : RecordEditDialog(parent), m_type(type) {
    setWindowTitle(QStringLiteral("联系人信息维护"));
    // Every new record starts with this dialog's type and without the default mark.
    rows().onNewRecord = [this](MemDataSet& ds) {
        ds.setValue(QStringLiteral("Type"), m_type);
        ds.setValue(QStringLiteral("IsDefault"), 0);
    };
    rows().beforePost = [this](MemDataSet& ds) { qMainBeforePost(ds); };
    // Every connection from the button to this dialog is removed first, so a click runs only this
    // class's saveAndAdd, which also puts the focus back on the name.
    disconnect(saveAddButton(), nullptr, this, nullptr);
    Guarded::connect(saveAddButton(), &QPushButton::clicked, this, [this] { saveAndAdd(); });
}

void ContactEditDialog::bindFields() {
    int row = 0;
    // row is captured by reference and moves down one grid row per call. Each edit is named "edt"
    // plus its field and bound to that field of rows().
    auto line = [this, &row](const QString& caption, const QString& field) {
        auto* label = new QLabel(caption, body());
        auto* edit = new QLineEdit(body());
        edit->setObjectName(QStringLiteral("edt") + field);
        DbControls::bindLineEdit(edit, &rows(), field);
        fields()->addWidget(label, row, 0);
        fields()->addWidget(edit, row++, 1);
        return std::pair{label, edit};
    };
    auto [manLabel, man] = line(QStringLiteral("联系人"), QStringLiteral("Man"));
    m_person = man;
    markRequired(man, manLabel);
    m_default = new QCheckBox(QStringLiteral("默认"), body());
    m_default->setObjectName(QStringLiteral("defaultBox"));
    fields()->addWidget(m_default, row++, 1);
    // Only senders bind the default box; for receivers it stays hidden and unbound.
    if (m_type == QLatin1String("S"))
        DbControls::bindCheckBox(m_default, &rows(), QStringLiteral("IsDefault"));
    else
        m_default->hide();
    auto [mobileLabel, mobile] = line(QStringLiteral("手机号码"), QStringLiteral("Mobile"));
    m_mobile = mobile;
    markRequired(mobile, mobileLabel);
    m_phone = line(QStringLiteral("固定电话"), QStringLiteral("Tel")).second;
    line(QStringLiteral("公司名称"), QStringLiteral("Comp"));
    line(QStringLiteral("城市"), QStringLiteral("City"));
    line(QStringLiteral("邮编"), QStringLiteral("PostCode"));
    auto* addressLabel = new QLabel(QStringLiteral("寄件地址"), body());
    m_address = new FieldEdit(body());
    m_address->setObjectName(QStringLiteral("addressEdit"));
    m_address->setFixedHeight(60);
    m_address->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_address->bind(&rows(), QStringLiteral("A"));
    markRequired(m_address, addressLabel);
    fields()->addWidget(addressLabel, row, 0);
    fields()->addWidget(m_address, row++, 1);
    line(QStringLiteral("省"), QStringLiteral("S"));
    line(QStringLiteral("市/县"), QStringLiteral("X"));
    line(QStringLiteral("镇/区"), QStringLiteral("Z"));
    // The notes fields are named Oth01 to Oth05; i = 1 is padded to "01".
    for (int i = 1; i <= 5; ++i)
        line(QStringLiteral("备注%1").arg(i), QStringLiteral("Oth%1").arg(i, 2, 10, QLatin1Char('0')));
    m_person->setFocus();
}

void ContactEditDialog::refuse(bool warning, const QString& text, QWidget* focus) {
    warning ? showWarning(text) : showInfo(text);
    if (focus)
        focus->setFocus();
    // EAbort is thrown after the message and the focus change, so the post that called the checks
    // stops.
    throw EAbort();
}

void ContactEditDialog::qMainBeforePost(MemDataSet& ds) {
    // As every path keeps them: phones in one form, the region of a whole address.
    AddressFields::complete(ds, QString());
    const bool isNew = inserting();
    if (isNew)
        ds.setValue(QStringLiteral("CrtTime"), Database::dateTimeText(Seam::current().now()));
    if (ds.text(QStringLiteral("Man")).isEmpty())
        refuse(false, QStringLiteral("联系人不能为空"), m_person);
    // Either phone number is enough; the focus goes to the mobile box only when both are empty.
    if (ds.text(QStringLiteral("Tel")).isEmpty() && ds.text(QStringLiteral("Mobile")).isEmpty())
        refuse(false, QStringLiteral("联系电话不能为空"), m_mobile);
    if (ds.text(QStringLiteral("A")).isEmpty())
        refuse(false, QStringLiteral("地址不能为空"), m_address);
    // Only new records are checked for duplicates. The five fields are joined in this fixed order,
    // and the joined text is counted among contacts of the same type.
    if (isNew) {
        QString joined;
        for (const char* c : {"Man", "Comp", "A", "Tel", "Mobile"})
            joined += ds.text(QLatin1String(c));
        if (Contacts::countSame(m_type, joined) > 0)
            refuse(true, QStringLiteral("当前联系人已存在，放弃保存"), nullptr);
    }
    // The default-sender check applies only to a sender that carries the mark.
    if (m_type != QLatin1String("S") || ds.value(QStringLiteral("IsDefault")).toInt() == 0)
        return;
    // A new record passes -1, so no existing row is left out of the check; an edited record leaves
    // out its own ID.
    const qint64 self = isNew ? -1 : ds.value(QStringLiteral("ID")).toLongLong();
    if (Contacts::otherDefaultSender(self))
        refuse(true, QStringLiteral("已存在默认寄件人"), nullptr);
}

void ContactEditDialog::saveAndAdd() {
    RecordEditDialog::saveAndAdd();
    m_person->setFocus();
}
