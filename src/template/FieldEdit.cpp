#include "FieldEdit.h"

#include "MemDataSet.h"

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
}

void FieldEdit::Bind(MemDataSet* dataSet, const QString& field)
{
    m_field = field;
    if (!dataSet || !dataSet->HasField(field))
        return;
    m_dataSet = dataSet;
    const int index = dataSet->FieldIndex(field);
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
    if (text == toPlainText())
        return;
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void FieldEdit::StoreToField()
{
    if (m_loading || !m_dataSet || !m_dataSet->Active() || !m_dataSet->HasField(m_field) || isReadOnly())
        return;
    const QString value = Value();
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
