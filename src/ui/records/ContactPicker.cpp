/*
 * Lists senders or receivers from a ContactIndex instead of the list's statement. The index is
 * loaded for the type once and filtered by the normalised search text at every keystroke. It is
 * reloaded only after the refresh button or an edit clears m_indexLoaded.
 */
#include "ContactPicker.h"

#include "Database.h"
#include "Guarded.h"
#include "LinkColumns.h"
#include "PagedRowsModel.h"
#include "PhoneNumbers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ContactPicker::ContactPicker(const QString& type, QWidget* parent) : RecordPicker(parent), m_type(type) {
    const bool senders = type == QLatin1String("S");
    setWindowTitle(senders ? QStringLiteral("获取寄件人") : QStringLiteral("获取收件人"));
    topLayout()->addWidget(new QLabel(QStringLiteral("姓名/公司名称/地址/电话"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    topLayout()->addWidget(m_search, 1);
    auto* refresh = new QPushButton(QStringLiteral("刷新数据"), this);
    refresh->setAutoDefault(false);
    topLayout()->addWidget(refresh);
    m_search->setFocus();
    setSearchBox(m_search);
    Guarded::connect(m_search, &QLineEdit::textChanged, this, [this] { runQuery(); });
    connect(refresh, &QPushButton::clicked, this, [this] {
        // Clearing the flag before the query makes loadRows reload the index and set the columns
        // again, so rows changed elsewhere appear.
        m_indexLoaded = false;
        Guarded::run([this] { runQuery(); });
    });
}

void ContactPicker::loadRows() {
    if (!m_indexLoaded) {
        m_index.load(m_type);
        m_indexLoaded = true;
        const bool senders = m_type == QLatin1String("S");
        setColumns(QStringList{PagedRowsModel::TickColumn, "Man"} + LinkColumns::fields(),
                   QStringList{"选择", senders ? "寄件人" : "收件人"} + LinkColumns::titles());
    }
    // The keys come from the filtered index, so the query's statement and binds are not run here.
    rows()->setKeys(m_index.filter(PhoneNumbers::normalise(m_search->text())));
}
