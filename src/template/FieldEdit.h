#pragma once

#include <QPointer>
#include <QTextEdit>

#include "MemDataSet.h"

// The multi-line edit of an entry field. Bound (entry mode), it shows and edits one field
// of the current record; typing puts the dataset into edit state. Unbound (design mode),
// it shows the field's caption. Stored values use CR LF line breaks.
class FieldEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);

    void Bind(MemDataSet* dataSet, const QString& field);
    bool IsBound() const { return !m_dataSet.isNull(); }
    MemDataSet* DataSet() const { return m_dataSet; }
    QString DataField() const { return m_field; }

    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment Alignment() const { return m_alignment; }
    // The text as a field value (CR LF line breaks).
    QString Value() const;

Q_SIGNALS:
    void DoubleClicked(FieldEdit* edit);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void LoadFromField();
    void StoreToField();

    QPointer<MemDataSet> m_dataSet;
    QString m_field;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_loading = false;
};
