#include "ContactEditDialog.h"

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
void MarkRequired(QWidget* box, QLabel* label) {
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
    rows().OnNewRecord = [this](MemDataSet& ds) {
        ds.SetValue(QStringLiteral("Type"), m_type);
        ds.SetValue(QStringLiteral("IsDefault"), 0);
    };
    rows().BeforePost = [this](MemDataSet& ds) { qMainBeforePost(ds); };
    disconnect(saveAddButton(), nullptr, this, nullptr);
    Guarded::Connect(saveAddButton(), &QPushButton::clicked, this, [this] { saveAndAdd(); });
}

void ContactEditDialog::bindFields() {
    int row = 0;
    auto line = [this, &row](const QString& caption, const QString& field) {
        auto* label = new QLabel(caption, body());
        auto* edit = new QLineEdit(body());
        edit->setObjectName(QStringLiteral("edt") + field);
        DbControls::BindLineEdit(edit, &rows(), field);
        fields()->addWidget(label, row, 0);
        fields()->addWidget(edit, row++, 1);
        return std::pair{label, edit};
    };
    auto [manLabel, man] = line(QStringLiteral("联系人"), QStringLiteral("Man"));
    m_person = man;
    MarkRequired(man, manLabel);
    m_default = new QCheckBox(QStringLiteral("默认"), body());
    m_default->setObjectName(QStringLiteral("ckDefault"));
    fields()->addWidget(m_default, row++, 1);
    if (m_type == QLatin1String("S"))
        DbControls::BindCheckBox(m_default, &rows(), QStringLiteral("IsDefault"));
    else
        m_default->hide();
    auto [mobileLabel, mobile] = line(QStringLiteral("手机号码"), QStringLiteral("Mobile"));
    m_mobile = mobile;
    MarkRequired(mobile, mobileLabel);
    m_phone = line(QStringLiteral("固定电话"), QStringLiteral("Tel")).second;
    line(QStringLiteral("公司名称"), QStringLiteral("Comp"));
    line(QStringLiteral("城市"), QStringLiteral("City"));
    line(QStringLiteral("邮编"), QStringLiteral("PostCode"));
    auto* addressLabel = new QLabel(QStringLiteral("寄件地址"), body());
    m_address = new FieldEdit(body());
    m_address->setObjectName(QStringLiteral("edtA"));
    m_address->setFixedHeight(60);
    m_address->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_address->bind(&rows(), QStringLiteral("A"));
    MarkRequired(m_address, addressLabel);
    fields()->addWidget(addressLabel, row, 0);
    fields()->addWidget(m_address, row++, 1);
    line(QStringLiteral("省"), QStringLiteral("S"));
    line(QStringLiteral("市/县"), QStringLiteral("X"));
    line(QStringLiteral("镇/区"), QStringLiteral("Z"));
    for (int i = 1; i <= 5; ++i)
        line(QStringLiteral("备注%1").arg(i), QStringLiteral("Oth%1").arg(i, 2, 10, QLatin1Char('0')));
    m_person->setFocus();
}

void ContactEditDialog::Refuse(bool warning, const QString& text, QWidget* focus) {
    warning ? ShowWarning(text) : ShowInfo(text);
    if (focus)
        focus->setFocus();
    throw EAbort();
}

void ContactEditDialog::qMainBeforePost(MemDataSet& ds) {
    const bool inserting = Inserting();
    if (inserting)
        ds.SetValue(QStringLiteral("CrtTime"), Database::DateTimeText(Seam::Current().Now()));
    if (ds.Text(QStringLiteral("Man")).isEmpty())
        Refuse(false, QStringLiteral("联系人不能为空"), m_person);
    if (ds.Text(QStringLiteral("Tel")).isEmpty() && ds.Text(QStringLiteral("Mobile")).isEmpty())
        Refuse(false, QStringLiteral("联系电话不能为空"), m_mobile);
    if (ds.Text(QStringLiteral("A")).isEmpty())
        Refuse(false, QStringLiteral("地址不能为空"), m_address);
    if (inserting) {
        QString joined;
        for (const char* c : {"Man", "Comp", "A", "Tel", "Mobile"})
            joined += ds.Text(QLatin1String(c));
        if (Contacts::CountSame(m_type, joined) > 0)
            Refuse(true, QStringLiteral("当前联系人已存在，放弃保存"), nullptr);
    }
    if (m_type != QLatin1String("S") || ds.Value(QStringLiteral("IsDefault")).toInt() == 0)
        return;
    const qint64 self = inserting ? -1 : ds.Value(QStringLiteral("ID")).toLongLong();
    if (Contacts::OtherDefaultSender(self))
        Refuse(true, QStringLiteral("已存在默认寄件人"), nullptr);
}

void ContactEditDialog::saveAndAdd() {
    RecordEditDialog::saveAndAdd();
    m_person->setFocus();
}
