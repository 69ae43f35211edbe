#pragma once

#include <QPointer>
#include <QTextEdit>

#include "Barcode.h"
#include "MemDataSet.h"

// The multi-line edit of an entry field. Bound (entry mode), it shows and edits one field
// of the current record; typing puts the dataset into edit state. Unbound (design mode),
// it shows the field's caption. Stored values use CR LF line breaks.
class FieldEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);

    void bind(MemDataSet* dataSet, const QString& field);
    bool isBound() const { return !m_dataSet.isNull(); }
    MemDataSet* dataSet() const { return m_dataSet; }
    QString dataField() const { return m_field; }

    void setFieldAlignment(Qt::Alignment alignment);
    Qt::Alignment fieldAlignment() const { return m_alignment; }
    // The text as a field value (CR LF line breaks).
    QString value() const;

    // A value too long for the box is shown smaller (as it will be printed), down to the
    // smallest size; the font set before this call is the item's own.
    void setAutoShrink(bool on);
    double shownPointSize() const { return font().pointSizeF(); }
    // The item's own size, whatever the box shows now.
    int itemPointSize() const {
        return m_autoShrink && m_itemPointSize > 0 ? qRound(m_itemPointSize) : font().pointSize();
    }
    // Whether the box holds one line of its item's font: there Enter moves on to the next
    // field instead of starting a line the box could not show.
    bool holdsOneLine() const;

    // An item printed as a barcode shows the barcode while it is not being typed into (in
    // design mode a sample of the code); empty kind: text.
    void setBarcode(std::optional<Barcode::Kind> kind, bool showText, int rotate);

Q_SIGNALS:
    void doubleClicked(FieldEdit* edit);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void loadFromField();
    void storeToField();
    void refit();

    QPointer<MemDataSet> m_dataSet;
    QString m_field;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_loading = false;
    bool m_autoShrink = false;
    double m_itemPointSize = 0;
    std::optional<Barcode::Kind> m_barKind;
    bool m_barText = false;
    int m_rotate = 0;
};
