/*
 * Parses pasted address text into a one-row dataset with the Links table's columns and shows every
 * field in a bound box for correction. Confirming posts the row. Each change of the text parses it
 * again, and a red label lists what the parser reports missing.
 */
#include "PasteAddressDialog.h"

#include "Database.h"
#include "DbControls.h"
#include "FieldEdit.h"
#include "Guarded.h"
#include "PastedAddress.h"
#include "TableRows.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

PasteAddressDialog::PasteAddressDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("淘宝地址解析"));
    resize(560, 460);
    // The row must have the Links columns before any box is bound to it below.
    TableRows::loadEmpty(m_contact, QStringLiteral("Links"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("将淘宝地址信息粘贴于此"), this), 0, 0, 1, 4);
    m_pastedText = new QPlainTextEdit(this);
    m_pastedText->setObjectName(QStringLiteral("pastedText"));
    QPalette pale = m_pastedText->palette();
    pale.setColor(QPalette::Base, QColor(0xFB, 0xEF, 0xC8)); // 13168635
    m_pastedText->setPalette(pale);
    m_pastedText->setFixedHeight(96);
    // Tab leaves the text box instead of inserting a tab, so the tab order set below applies from
    // the first box.
    m_pastedText->setTabChangesFocus(true);
    // The filter handles Enter in this box; see eventFilter.
    m_pastedText->installEventFilter(this);
    grid->addWidget(m_pastedText, 1, 0, 1, 4);
    const QPalette tip = [this] {
        QPalette p = palette();
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        return p;
    }();
    const struct {
        const char* caption;
        const char* field;
        bool required;
    } boxes[] = {{"联系人", "Man", true},     {"手机号码", "Mobile", true}, {"固定电话", "Tel", false},
                 {"收件公司", "Comp", false}, {"邮编", "PostCode", false},  {"省", "S", false},
                 {"市/县", "X", false},       {"镇/区", "Z", false}};
    // Screen and tab order alike: name and phones, company and postcode, then the address
    // from the province down to the street.
    QWidget* previous = m_pastedText;
    int i = 0;
    for (const auto& b : boxes) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edt") + QLatin1String(b.field));
        if (b.required)
            edit->setPalette(tip);
        DbControls::bindLineEdit(edit, &m_contact, QLatin1String(b.field));
        // Boxes go two per grid row, each label in column (i % 2) * 2 with its edit to the right.
        // For example, the fifth box (i = 4, the postcode) lands in row 4, columns 0 and 1, and
        // the eight boxes fill rows 2 to 5.
        grid->addWidget(new QLabel(QString::fromUtf8(b.caption), this), 2 + i / 2, (i % 2) * 2);
        grid->addWidget(edit, 2 + i / 2, (i % 2) * 2 + 1);
        setTabOrder(previous, edit);
        previous = edit;
        ++i;
    }
    auto* address = new FieldEdit(this);
    address->setObjectName(QStringLiteral("addressEdit"));
    address->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    address->setPalette(tip);
    address->bind(&m_contact, QStringLiteral("A"));
    // Row 6 follows the four rows of boxes, and the address spans the three columns to the right
    // of its label.
    grid->addWidget(new QLabel(QStringLiteral("收件地址"), this), 6, 0);
    grid->addWidget(address, 6, 1, 1, 3);
    setTabOrder(previous, address);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("missingLabel"));
    m_missing->setStyleSheet(QStringLiteral("color: #b00000"));
    grid->addWidget(m_missing, 7, 0, 1, 4);
    grid->addWidget(buttons, 8, 0, 1, 4);
    Guarded::connect(buttons, &QDialogButtonBox::accepted, this, [this] { confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pastedText, &QPlainTextEdit::textChanged, this, &PasteAddressDialog::parsePasted);
    // Parsing once here puts the row in edit state before anything is typed. The label starts
    // empty because the text is blank.
    parsePasted();
    m_pastedText->setFocus();
}

bool PasteAddressDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter confirms the parsed address; Ctrl+Enter or Shift+Enter start a new line.
    if (watched == m_pastedText && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
                m_pastedText->insertPlainText(QStringLiteral("\n"));
            else
                confirm();
            // Returning true keeps Enter from reaching the text box, which would otherwise add a
            // line of its own.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PasteAddressDialog::confirm() {
    m_contact.post();
    accept();
}

void PasteAddressDialog::parsePasted() {
    const QString text = m_pastedText->toPlainText();
    const PastedAddress a = PastedAddress::parse(text);
    // Only the fields the parse lists are written, so any other field keeps its value. A later
    // change of the text can overwrite a correction typed into a box.
    m_contact.edit();
    for (const auto& [field, value] : a.fields())
        m_contact.setValue(field, value);
    const QStringList missing = a.missing();
    // There is no warning while the text is blank or nothing is missing. Otherwise the missing
    // names are joined into one message.
    m_missing->setText(
        text.trimmed().isEmpty() || missing.isEmpty()
            ? QString()
            : QStringLiteral("未能识别：%1，请在下面的框中填写。").arg(missing.join(QStringLiteral("、"))));
}
