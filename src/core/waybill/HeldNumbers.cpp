/*
 * Keeps the waybill numbers drawn from the number pool that are still held, and writes their flags
 * to the pool over the shared database connection: "Y" once printed, "N" once given back. held
 * filters the list, skipping empty codes, and feeds setFlags, which does nothing for an empty
 * list. markUsed runs inside the caller's transaction and forget runs after it commits. giveBack
 * flags and clears every number at once and blanks the record's number field. The template scans
 * set which field carries the number and fill fixed texts.
 */
#include "HeldNumbers.h"

#include "AppError.h"
#include "Database.h"
#include "MemDataSet.h"
#include "NumberPool.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"

#include <QDebug>
#include <QSet>

// A destructor must not throw, so a failed write is only logged and the numbers keep the flag they
// had in the pool.
HeldNumbers::~HeldNumbers() {
    try {
        setFlags(held(nullptr), QStringLiteral("N"));
    } catch (const AppError& e) {
        qWarning("单号没有退回号码池，下次启动时退回：%s", e.what());
    }
}

QStringList HeldNumbers::held(const QSet<QString>* among) const {
    QStringList codes;
    for (const QString& code : m_codes)
        if (!code.isEmpty() && (!among || among->contains(code)))
            codes << code;
    return codes;
}

void HeldNumbers::setFlags(const QStringList& codes, const QString& flag) const {
    if (!codes.isEmpty())
        NumberPool::setFlags(Database::instance()->connection(), codes, flag);
}

void HeldNumbers::markUsed(const QSet<QString>& codes) {
    setFlags(held(&codes), QStringLiteral("Y"));
}

void HeldNumbers::forget(const QSet<QString>& codes) {
    // Empty codes are dropped as well, so blank codes passed to add never pile up.
    m_codes.removeIf([&codes](const QString& code) { return code.isEmpty() || codes.contains(code); });
}

void HeldNumbers::giveBack() {
    const QStringList numbers = held(nullptr);
    setFlags(numbers, QStringLiteral("N"));
    m_codes.clear();
    // The field is cleared only when it shows a number just given back; the recordCount check
    // keeps an empty set from being edited.
    if (m_record && m_record->hasField(m_numberField) && m_record->recordCount() > 0 &&
        numbers.contains(m_record->text(m_numberField))) {
        m_record->edit();
        m_record->setValue(m_numberField, QString());
    }
}

void HeldNumbers::findNumberItem(const WaybillTemplate* model) {
    m_hasNumberItem = false;
    m_numberField.clear();
    if (!model)
        return;
    for (const TemplateItem* item : model->items()) {
        if (item->source != TemplateItem::Source::Number)
            continue;
        m_hasNumberItem = true;
        m_numberField = item->fieldName;
    }
}

void HeldNumbers::fillFixedTexts(const WaybillTemplate* model) {
    if (!model || !m_record)
        return;
    for (const TemplateItem* item : model->items()) {
        if (item->source != TemplateItem::Source::FixedText || item->kind != TemplateItem::Kind::Field ||
            !m_record->hasField(item->fieldName))
            continue;
        // Only the current record is edited; other records of a batch are filled as each becomes
        // current.
        m_record->edit();
        m_record->setValue(item->fieldName, item->text);
    }
}
