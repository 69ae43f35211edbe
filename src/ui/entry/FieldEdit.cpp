#include "FieldEdit.h"

#include "Guarded.h"
#include "MemDataSet.h"

#include "Barcode.h"
#include "TextFit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>

FieldEdit::FieldEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    Guarded::Connect(this, &QTextEdit::textChanged, this, [this] { storeToField(); });
    connect(this, &QTextEdit::textChanged, this, &FieldEdit::refit);
}

void FieldEdit::setAutoShrink(bool on) {
    m_autoShrink = on;
    m_itemPointSize = font().pointSizeF();
    refit();
}

bool FieldEdit::holdsOneLine() const {
    QFont item = font();
    if (m_itemPointSize > 0)
        item.setPointSizeF(m_itemPointSize);
    const double room = contentsRect().height() - 2 * document()->documentMargin();
    return room < 2 * QFontMetricsF(item).lineSpacing();
}

void FieldEdit::refit() {
    if (!m_autoShrink || m_itemPointSize <= 0)
        return;
    QFont item = font();
    item.setPointSizeF(m_itemPointSize);
    // The box the printout gives the value: the item less the report's text gap.
    const TextFit::Fit fit = TextFit::FitPointSize(Value(), item, QSizeF(width() - 4, height() - 2), true, 6);
    if (!qFuzzyCompare(fit.pointSize, font().pointSizeF())) {
        QFont shown = font();
        shown.setPointSizeF(fit.pointSize);
        setFont(shown);
    }
}

void FieldEdit::setBarcode(const QString& kind, bool showText, int rotate) {
    m_barKind = kind;
    m_barText = showText;
    m_rotate = rotate;
    viewport()->update();
}

void FieldEdit::paintEvent(QPaintEvent* event) {
    const auto kind = Barcode::KindOf(m_barKind);
    if (!kind || hasFocus()) {
        QTextEdit::paintEvent(event);
        return;
    }
    // Bound: the value; in design mode a sample, as the code will look.
    const QString value =
        isBound() ? Value() : (*kind == Barcode::Kind::QR ? toPlainText() : QStringLiteral("1234567890"));
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), viewport()->palette().color(QPalette::Base));
    QRectF room = QRectF(viewport()->rect()).adjusted(1, 1, -1, -1);
    if (m_rotate != 0) {
        p.translate(room.center());
        p.rotate(m_rotate);
        const QSizeF size = m_rotate == 90 || m_rotate == 270 ? room.size().transposed() : room.size();
        room = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    }
    const Barcode::Symbol symbol = Barcode::Encode(*kind, value);
    const double textHeight = m_barText && symbol.linear ? QFontMetricsF(font()).height() : 0;
    QRectF bars = room;
    bars.setBottom(room.bottom() - textHeight);
    if (!symbol.IsValid() || !Barcode::Paint(p, bars, symbol, {1, 1})) {
        p.setPen(Qt::red);
        p.drawText(room, Qt::AlignCenter | Qt::TextWordWrap,
                   value.isEmpty() ? QString() : QStringLiteral("条码放不下"));
        return;
    }
    if (textHeight > 0) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(room.left(), bars.bottom(), room.width(), textHeight),
                   Qt::AlignHCenter | Qt::AlignTop, value);
    }
}

void FieldEdit::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    viewport()->update();
}

void FieldEdit::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    viewport()->update();
}

void FieldEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && isBound() && !isReadOnly()) {
        if (holdsOneLine())
            focusNextChild();
        else
            insertPlainText(QStringLiteral("\n")); // Shift or Ctrl too: a plain line break
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void FieldEdit::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    refit();
}

void FieldEdit::bind(MemDataSet* dataSet, const QString& field) {
    m_field = field;
    if (!dataSet || !dataSet->HasField(field))
        return;
    m_dataSet = dataSet;
    const int index = dataSet->FieldIndex(field);
    connect(dataSet, &MemDataSet::FieldChanged, this, [this, index](int, int f) {
        if (f == index)
            loadFromField();
    });
    connect(dataSet, &MemDataSet::CurrentChanged, this, &FieldEdit::loadFromField);
    connect(dataSet, &MemDataSet::RowsChanged, this, &FieldEdit::loadFromField);
    loadFromField();
}

void FieldEdit::SetAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

QString FieldEdit::Value() const {
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void FieldEdit::loadFromField() {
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

void FieldEdit::storeToField() {
    if (m_loading || !m_dataSet || !m_dataSet->Active() || !m_dataSet->HasField(m_field) || isReadOnly())
        return;
    const QString value = Value();
    if (value == m_dataSet->Text(m_field))
        return;
    m_dataSet->Edit();
    m_dataSet->SetValue(m_field, value);
}

void FieldEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextEdit::mouseDoubleClickEvent(event);
    Q_EMIT DoubleClicked(this);
}
