/*
 * Keeps a text box in step with one field of a MemDataSet's current record. bind hooks the
 * dataset's change signals to loadFromField, and every textChanged runs storeToField and then
 * refit, with m_loading stopping a load from being written back. The box holds LF line breaks
 * while the field holds CR LF. With a barcode kind set, paintEvent draws the code in place of the
 * text whenever the box lacks focus, and the focus handlers repaint to switch between the two.
 * Auto-shrink keeps the item's own size and refits on each text change and resize.
 */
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
    // Qt calls slots in the order they were connected, so the typed value reaches the field before
    // refit changes the font.
    Guarded::connect(this, &QTextEdit::textChanged, this, [this] { storeToField(); });
    connect(this, &QTextEdit::textChanged, this, &FieldEdit::refit);
}

void FieldEdit::setAutoShrink(bool on) {
    m_autoShrink = on;
    // The font set at this moment is taken as the item's own size; refit later changes only the
    // shown font, so an item of 12 pt shown at 9 pt still keeps 12 here.
    m_itemPointSize = font().pointSizeF();
    refit();
}

bool FieldEdit::holdsOneLine() const {
    QFont item = font();
    if (m_itemPointSize > 0)
        item.setPointSizeF(m_itemPointSize);
    // Example: contents 30 high less a margin of 1 on each side leaves 28; with a line spacing of
    // 16, 28 < 32, so only one line fits.
    const double room = contentsRect().height() - 2 * document()->documentMargin();
    return room < 2 * QFontMetricsF(item).lineSpacing();
}

void FieldEdit::refit() {
    if (!m_autoShrink || m_itemPointSize <= 0)
        return;
    QFont item = font();
    item.setPointSizeF(m_itemPointSize);
    // The box the printout gives the value: the item less the report's text gap.
    const TextFit::Fit fit = TextFit::fitPointSize(value(), item, QSizeF(width() - 4, height() - 2), true, 6);
    // The font is set only when the fitted size differs, so typing that keeps the size causes no
    // relayout.
    if (!qFuzzyCompare(fit.pointSize, font().pointSizeF())) {
        QFont shown = font();
        shown.setPointSizeF(fit.pointSize);
        setFont(shown);
    }
}

void FieldEdit::setBarcode(std::optional<Barcode::Kind> kind, bool showText, int rotate) {
    m_barKind = kind;
    m_barText = showText;
    m_rotate = rotate;
    // Only the viewport is repainted; the text itself is unchanged.
    viewport()->update();
}

void FieldEdit::paintEvent(QPaintEvent* event) {
    // Plain text is painted while typing, so the user sees what they edit instead of the code.
    if (!m_barKind || hasFocus()) {
        QTextEdit::paintEvent(event);
        return;
    }
    // Bound: the value; in design mode a sample, as the code will look.
    const QString shown =
        isBound() ? value()
                  : (*m_barKind == Barcode::Kind::QR ? toPlainText() : QStringLiteral("1234567890"));
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), viewport()->palette().color(QPalette::Base));
    QRectF room = QRectF(viewport()->rect()).adjusted(1, 1, -1, -1);
    if (m_rotate != 0) {
        p.translate(room.center());
        p.rotate(m_rotate);
        // For 90 or 270 degrees the box's sides swap: a 200 × 50 box gives a 50 × 200 area centred
        // on the origin, which the rotation turns back to cover the box.
        const QSizeF size = m_rotate == 90 || m_rotate == 270 ? room.size().transposed() : room.size();
        room = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    }
    const Barcode::Symbol symbol = Barcode::encode(*m_barKind, shown);
    // A line of text is kept under linear codes only, one font height tall.
    const double textHeight = m_barText && symbol.linear ? QFontMetricsF(font()).height() : 0;
    QRectF bars = room;
    bars.setBottom(room.bottom() - textHeight);
    // When the value cannot be encoded or the bars do not fit, a red note saying the barcode does
    // not fit is drawn; an empty value draws nothing.
    if (!symbol.isValid() || !Barcode::paint(p, bars, symbol, {1, 1})) {
        p.setPen(Qt::red);
        p.drawText(room, Qt::AlignCenter | Qt::TextWordWrap,
                   shown.isEmpty() ? QString() : QStringLiteral("条码放不下"));
        return;
    }
    if (textHeight > 0) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(room.left(), bars.bottom(), room.width(), textHeight),
                   Qt::AlignHCenter | Qt::AlignTop, shown);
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
    // Unbound or read-only boxes handle Enter as the base edit does.
    if (enter && isBound() && !isReadOnly()) {
        // Modifier keys are ignored here, so Shift or Ctrl with Enter still only move on in a
        // one-line box.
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
    // The field name is kept even when binding fails, so dataField still reports it while the box
    // stays unbound.
    if (!dataSet || !dataSet->hasField(field))
        return;
    m_dataSet = dataSet;
    const int index = dataSet->fieldIndex(field);
    // The field's index is taken once at binding; the row argument is ignored, and the box reloads
    // from the current record.
    connect(dataSet, &MemDataSet::fieldChanged, this, [this, index](int, int f) {
        if (f == index)
            loadFromField();
    });
    connect(dataSet, &MemDataSet::currentChanged, this, &FieldEdit::loadFromField);
    connect(dataSet, &MemDataSet::rowsChanged, this, &FieldEdit::loadFromField);
    loadFromField();
}

void FieldEdit::setFieldAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

QString FieldEdit::value() const {
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void FieldEdit::loadFromField() {
    if (!m_dataSet || !m_dataSet->hasField(m_field))
        return;
    QString text = m_dataSet->text(m_field);
    // An unchanged text is not set again, which keeps the cursor where it is and avoids a
    // textChanged round trip.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text == toPlainText())
        return;
    // setPlainText emits textChanged, and this flag makes storeToField ignore it, so loading never
    // puts the dataset into edit state.
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void FieldEdit::storeToField() {
    if (m_loading || !m_dataSet || !m_dataSet->active() || !m_dataSet->hasField(m_field) || isReadOnly())
        return;
    const QString typed = value();
    // A value equal to the stored one leaves the dataset out of edit state.
    if (typed == m_dataSet->text(m_field))
        return;
    m_dataSet->edit();
    m_dataSet->setValue(m_field, typed);
}

void FieldEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextEdit::mouseDoubleClickEvent(event);
    // The signal carries the edit so a handler can read its dataset and field.
    Q_EMIT doubleClicked(this);
}
