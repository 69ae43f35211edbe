/*
 * A plain-text box bound to one field of a MemDataSet. Dataset changes reload the text, and typing
 * stores it back. Line breaks are \n in the widget and \r\n in the field. With auto shrink on, the
 * font's point size is refitted on each change or resize so the value fits the box as printed.
 * Enter moves to the next control when the box holds only one line.
 */
#include "FieldEdit.h"

#include "MemDataSet.h"

#include "TextFit.h"

#include <QKeyEvent>
#include <QTextDocument>

FieldEdit::FieldEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    connect(this, &QTextEdit::textChanged, this, &FieldEdit::StoreToField);
    connect(this, &QTextEdit::textChanged, this, &FieldEdit::Refit);
}

void FieldEdit::SetAutoShrink(bool on)
{
    m_autoShrink = on;
    // Records the current font size as the size Refit fits from, so the item's font should be set
    // before this call.
    m_itemPointSize = font().pointSizeF();
    Refit();
}

bool FieldEdit::HoldsOneLine() const
{
    QFont item = font();
    if (m_itemPointSize > 0)
        item.setPointSizeF(m_itemPointSize);
    // Uses the item's own size, not the shrunk one, so shrinking never changes the answer.
    // Example: 30 pixels of room with 18-pixel line spacing is less than 36, so the box holds one
    // line.
    const double room = contentsRect().height() - 2 * document()->documentMargin();
    return room < 2 * QFontMetricsF(item).lineSpacing();
}

void FieldEdit::Refit()
{
    if (!m_autoShrink || m_itemPointSize <= 0)
        return;
    QFont item = font();
    item.setPointSizeF(m_itemPointSize);
    // The box the printout gives the value: the item less the report's text gap.
    const TextFit::Fit fit = TextFit::FitPointSize(Value(), item, QSizeF(width() - 4, height() - 2), true, 6);
    // setFont is called only when the size changes, which leaves the widget alone when the fit is
    // unchanged.
    if (!qFuzzyCompare(fit.pointSize, font().pointSizeF())) {
        QFont shown = font();
        shown.setPointSizeF(fit.pointSize);
        setFont(shown);
    }
}

void FieldEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Read-only or unbound boxes get QTextEdit's own Enter handling.
    if (enter && IsBound() && !isReadOnly()) {
        if (HoldsOneLine())
            focusNextChild();
        else
            insertPlainText(QStringLiteral("\n")); // Shift or Ctrl too: a plain line break
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void FieldEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    Refit();
}

void FieldEdit::Bind(MemDataSet* dataSet, const QString& field)
{
    m_field = field;
    if (!dataSet || !dataSet->HasField(field))
        return;
    m_dataSet = dataSet;
    const int index = dataSet->FieldIndex(field);
    // The field index is taken once at Bind, and other fields' changes are filtered out.
    connect(dataSet, &MemDataSet::FieldChanged, this, [this, index](int, int f) {
        if (f == index)
            LoadFromField();
    });
    connect(dataSet, &MemDataSet::CurrentChanged, this, &FieldEdit::LoadFromField);
    connect(dataSet, &MemDataSet::RowsChanged, this, &FieldEdit::LoadFromField);
    LoadFromField();
}

void FieldEdit::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

QString FieldEdit::Value() const
{
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void FieldEdit::LoadFromField()
{
    if (!m_dataSet || !m_dataSet->HasField(m_field))
        return;
    QString text = m_dataSet->Text(m_field);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Equal text is left alone, which keeps the cursor and avoids a textChanged round trip.
    if (text == toPlainText())
        return;
    // While this is set, StoreToField does not write the loaded text back into the data set; Refit
    // still runs.
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void FieldEdit::StoreToField()
{
    if (m_loading || !m_dataSet || !m_dataSet->Active() || !m_dataSet->HasField(m_field) || isReadOnly())
        return;
    const QString value = Value();
    // An unchanged value does not put the data set into edit.
    if (value == m_dataSet->Text(m_field))
        return;
    m_dataSet->Edit();
    m_dataSet->SetValue(m_field, value);
}

void FieldEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    Q_EMIT DoubleClicked(this);
}
