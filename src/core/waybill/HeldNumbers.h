#pragma once

#include "NumberPool.h"

#include <QSet>

#include <memory>
#include <vector>

class MemDataSet;
class TemplateItem;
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

    void AddDoc(std::unique_ptr<NumberPool> doc) { FDocs.push_back(std::move(doc)); }
    // These numbers were printed: "Y" (one transaction, or part of the caller's); they
    // leave the list only once the caller's transaction committed (Forget). The others
    // stay held.
    void MarkUsed(const QSet<QString>& codes);
    void Forget(const QSet<QString>& codes);
    // The waybill was abandoned: "N", and the number leaves the waybill's number field, so
    // a number back in the pool is never shown (and printed) again.
    void ReturnCodes();
    // The number item of that template (none: no template): the last one, as stored.
    void FindCodeItem(const WaybillTemplate* model);
    // Entry fields of fixed-text items receive their text.
    void FillFixedTexts(const WaybillTemplate* model);
    // The numbers held, or those of them among `among`.
    QStringList Held(const QSet<QString>* among) const;

    std::vector<std::unique_ptr<NumberPool>> FDocs;
    MemDataSet* FDataSet = nullptr;
    bool FHasCodeItem = false;
    QString FCodeField;

private:
    void SetFlags(const QStringList& codes, const QString& flag) const;
};
