#pragma once

#include <QSet>
#include <QStringList>

class MemDataSet;
class WaybillTemplate;

// The waybill numbers drawn for the open waybill (one per record during a batch) and the
// template's number item.
class HeldNumbers {
public:
    HeldNumbers() = default;
    // Gives back every number still held.
    ~HeldNumbers();
    HeldNumbers(const HeldNumbers&) = delete;
    HeldNumbers& operator=(const HeldNumbers&) = delete;

    // The waybill record the numbers are shown in.
    void setRecord(MemDataSet* record) { m_record = record; }
    void add(const QString& code) { m_codes.append(code); }
    // These numbers were printed: "Y" (one transaction, or part of the caller's); they
    // leave the list only once the caller's transaction committed (forget). The others
    // stay held.
    void markUsed(const QSet<QString>& codes);
    void forget(const QSet<QString>& codes);
    // The waybill was abandoned: "N", and the number leaves the waybill's number field, so
    // a number back in the pool is never shown (and printed) again.
    void giveBack();
    // The number item of that template (none: no template): the last one, as stored.
    void findNumberItem(const WaybillTemplate* model);
    bool hasNumberItem() const { return m_hasNumberItem; }
    // The field of the number item (the template's before a change, until the next find).
    QString numberField() const { return m_numberField; }
    // Entry fields of fixed-text items receive their text.
    void fillFixedTexts(const WaybillTemplate* model);
    // The numbers held, or those of them among `among`.
    QStringList held(const QSet<QString>* among) const;

private:
    void setFlags(const QStringList& codes, const QString& flag) const;

    QStringList m_codes;
    MemDataSet* m_record = nullptr;
    bool m_hasNumberItem = false;
    QString m_numberField;
};
