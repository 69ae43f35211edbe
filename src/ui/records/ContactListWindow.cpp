/*
 * Lists senders or receivers from the contacts query, ordered by ID. Editing opens a
 * ContactEditDialog of the same type, and the search box filters on the link search columns after
 * the typed text passes through phone normalisation.
 */
#include "ContactListWindow.h"

#include "ContactEditDialog.h"
#include "LinkColumns.h"
#include "PagedRowsModel.h"
#include "PhoneNumbers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

ListQuery ContactListWindow::linkQuery(const QString& type, const QString& orderBy) {
    ListQuery def = ListQuery::ofContacts(type, orderBy);
    // The edit factory fixes the type, so a record opened from this list is always edited as the
    // same kind of contact.
    if (type == QLatin1String("S"))
        def.editClass = [](QWidget* parent) -> RecordEditDialog* {
            return new ContactEditDialog(QStringLiteral("S"), parent);
        };
    else
        def.editClass = [](QWidget* parent) -> RecordEditDialog* {
            return new ContactEditDialog(QStringLiteral("R"), parent);
        };
    return def;
}

ContactListWindow::ContactListWindow(const QString& type, QWidget* parent)
    : RecordListWindow(linkQuery(type, QStringLiteral(" order by ID")), parent) {
    const bool senders = type == QLatin1String("S");
    setWindowTitle(senders ? QStringLiteral("寄件人管理") : QStringLiteral("收件人管理"));
    searchLayout()->addWidget(new QLabel(QStringLiteral("姓名/公司名称/地址/电话"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    addSearchBox(m_search);
    QStringList fields{"Man"};
    QStringList titles{"联系人"};
    // Senders get the default mark as their first column, shown as a boolean.
    if (senders) {
        fields.prepend(QStringLiteral("IsDefault"));
        titles.prepend(QStringLiteral("默认"));
        rows()->setBooleanColumns({QStringLiteral("IsDefault")});
    }
    setColumns(fields + LinkColumns::fields(), titles + LinkColumns::titles());
}

void ContactListWindow::buildWhere() {
    // The typed text is passed through PhoneNumbers::normalise before the search, so a phone
    // number typed in another layout can still match.
    queryDef().setSearch(LinkColumns::searchColumns(), PhoneNumbers::normalise(m_search->text()));
}
