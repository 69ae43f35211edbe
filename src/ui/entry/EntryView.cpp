/*
 * Builds and keeps the widgets that show a waybill template's items on a form, either for entry
 * (edits bound to the template's data set) or for design (captions, read-only). Two maps link each
 * item to its widget and back, and a third holds pick buttons; a destroyed handler keeps the first
 * two in step when a widget is deleted elsewhere. showTemplate sizes and centres the form and
 * rebuilds every widget. refresh, addWidget and removeWidget keep single items current, and follow
 * ties a Waybill's signals to these calls.
 */
#include "EntryView.h"

#include "ClickPanel.h"
#include "DbControls.h"
#include "EntrySurface.h"
#include "FieldCatalog.h"
#include "FieldEdit.h"
#include "Guarded.h"
#include "ItemImage.h"
#include "ItemLabel.h"
#include "LiveFiles.h"
#include "MemDataSet.h"
#include "Messages.h"
#include "PickFields.h"
#include "StoredColor.h"
#include "TemplateItem.h"
#include "Waybill.h"
#include "WaybillTemplate.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>

namespace {

using Kind = TemplateItem::Kind;

// The parent's tab sequence as the Windows rules keep it: setting a control's position
// moves it there and shifts the others.
class TabSequence {
public:
    void place(QWidget* w, int position) {
        if (!w)
            return;
        m_list.removeAll(w);
        // A negative or too-large position appends; e.g. list [a,b,c] with place(b,5) removes b,
        // finds 5 > 2 and appends, giving [a,c,b].
        m_list.insert(position < 0 || position > m_list.size() ? m_list.size() : position, w);
    }
    void apply() const {
        // Chains neighbours pairwise so focus walks the list in order; a list of one or none sets
        // nothing.
        for (int i = 1; i < m_list.size(); ++i)
            QWidget::setTabOrder(m_list[i - 1], m_list[i]);
    }

private:
    QList<QWidget*> m_list;
};

// Font and text colour of an entry field or a fixed text: the template's size and "Arial"
// where the item stores none.
void applyFont(QWidget* w, const WaybillTemplate& model, const TemplateItem& item) {
    QFont font;
    // The item's own size wins; otherwise the template's size if positive, otherwise 12 points.
    font.setPointSize(item.font.pointSize.value_or(model.fontSize > 0 ? model.fontSize : 12));
    font.setBold(item.font.bold);
    font.setItalic(item.font.italic);
    font.setUnderline(item.font.underline);
    font.setStrikeOut(item.font.strikeOut);
    w->setFont(font);
    // Name and colour go through EntrySurface so the stored values stay readable from the widget
    // afterwards.
    EntrySurface::setFontName(w, item.font.name.value_or(QStringLiteral("Arial")));
    EntrySurface::setFontColor(w, item.font.color.value_or(StoredColor::clBlue));
}

// System colours (below zero) leave the widget's own background.
void applyStoredBackground(QWidget* w, const TemplateItem& item) {
    if (item.color && *item.color > 0)
        EntrySurface::setBackground(w, *item.color);
}

const char* const FileProperty = "file"; // the picture file the image shows

void loadPicture(ItemImage* image, const QString& file) {
    image->clear();
    // The file is recorded even when nothing loads, so refresh can compare it and skip a needless
    // reload.
    image->setProperty(FileProperty, file);
    // A missing file, an empty name or one LiveFiles::contains reports leaves the image empty with
    // no message; only an existing file that fails to decode shows one.
    if (file.isEmpty() || !QFileInfo::exists(file) || LiveFiles::contains(file))
        return;
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull())
        showInfo(QStringLiteral("图片 %1 无法读取：不是本程序能读取的图片，或文件已损坏。").arg(file));
    else
        image->setPixmap(QPixmap::fromImage(picture));
}

// The designer shows on which side of its box a tick box stands.
void showSide(QCheckBox* box, const TemplateItem& item) {
    // Right alignment is shown by flipping the layout direction, which puts the box after its
    // text.
    box->setLayoutDirection(item.alignment & Qt::AlignRight ? Qt::RightToLeft : Qt::LeftToRight);
}

// The match ignores case, so "r_man" and "S_MAN" count too.
bool isPickName(const QString& field) {
    return field.compare(QLatin1String("R_Man"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("S_Man"), Qt::CaseInsensitive) == 0;
}

} // namespace

EntryView::EntryView(QWidget* form, Mode mode, QObject* parent)
    : QObject(parent), m_form(form), m_mode(mode) {}

EntryView::~EntryView() {
    clear();
}

void EntryView::clear() {
    // Taken out first: a widget going tells the view, which must not be looking then.
    const QList<QPointer<QWidget>> gone = m_pickButtons.values() + m_widgets.values();
    m_pickButtons.clear();
    m_widgets.clear();
    m_items.clear();
    for (const QPointer<QWidget>& w : gone)
        delete w.data();
}

void EntryView::showTemplate(WaybillTemplate* model) {
    clear();
    m_template = model;
    if (!model || !m_form)
        return;
    m_form->hide();
    // The form stays hidden during the rebuild; the guard shows it again on every return after
    // this point.
    const auto showAgain = qScopeGuard([this] { m_form->show(); });
    const int w = WaybillTemplate::cmToPixels(model->pageWidthCm);
    const int h = WaybillTemplate::cmToPixels(model->pageHeightCm);
    m_form->resize(w, h);
    if (QWidget* parent = m_form->parentWidget())
        m_form->move(std::max(0, (parent->width() - w) / 2), std::max(0, (parent->height() - h) / 2));
    rebuildItems();
    if (m_mode == Mode::Entry)
        if (const QString warning = model->unknownFieldsMessage(); !warning.isEmpty())
            showWarning(warning);
}

void EntryView::follow(Waybill& waybill) {
    Waybill* doc = &waybill;
    // Marking number fields must follow the rebuild, since showTemplate discards the old edits and
    // creates new ones.
    connect(doc, &Waybill::templateChanged, this, [this, doc] {
        showTemplate(doc->waybillTemplate());
        markNumberFields(doc->numberField());
    });
    connect(doc, &Waybill::labelsChanged, this, [this, doc] { showLabelTexts(doc->labelTexts()); });
}

void EntryView::rebuildItems() {
    clear();
    if (!m_template)
        return;
    for (TemplateItem* item : m_template->items())
        build(item);
    applyTabOrder();
}

QWidget* EntryView::build(TemplateItem* item) {
    QWidget* w = nullptr;
    switch (item->kind) {
    case Kind::Field:
        w = buildEntryField(*item);
        break;
    case Kind::TickBox:
        w = buildTickBox(*item);
        break;
    case Kind::Text:
        w = buildLabel(*item);
        break;
    case Kind::Picture:
        w = buildImage(*item);
        break;
    }
    // The item's section becomes the object name, which refreshNames keeps current and
    // addPickButton uses for the button's name.
    w->setObjectName(item->section);
    w->setGeometry(item->geometry);
    w->show();
    // Raised in build order, so each new item stacks above those built before it.
    w->raise();
    m_widgets.insert(item, w);
    m_items.insert(w, item);
    // If a widget is deleted elsewhere, both maps drop it; clear and removeWidget empty the maps
    // before deleting, so this handler then finds nothing.
    connect(w, &QObject::destroyed, this, [this](QObject* gone) {
        if (const TemplateItem* shown = m_items.take(gone))
            m_widgets.remove(shown);
    });
    // Only entry-mode fields named R_Man or S_Man get a pick button; a leading R picks the
    // receiver, otherwise the sender. The geometry is already set, which the button's placement
    // needs.
    if (item->kind == Kind::Field && m_mode == Mode::Entry && isPickName(item->fieldName))
        m_pickButtons.insert(
            item, addPickButton(w, item->fieldName.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)));
    return w;
}

QWidget* EntryView::buildEntryField(const TemplateItem& item) {
    auto* edit = new FieldEdit(m_form);
    const bool entry = m_mode == Mode::Entry;
    // Copy-source fields start read-only on button face, others on window colour; a positive
    // stored colour and then the pick-kind colours below may repaint it.
    if (item.source == TemplateItem::Source::Copy) {
        edit->setReadOnly(true);
        EntrySurface::setBackground(edit, StoredColor::clBtnFace);
    } else {
        EntrySurface::setBackground(edit, StoredColor::clWindow);
    }
    if (entry) {
        // Entry edits bind to the data set; design edits show the field's caption instead and
        // cannot be typed into.
        edit->bind(m_template->dataSet, item.fieldName);
    } else {
        edit->setPlainText(captionOf(item.fieldName));
        edit->setReadOnly(true);
    }
    edit->setFieldAlignment(item.alignment);
    applyStoredBackground(edit, item);
    applyFont(edit, *m_template, item);
    if (entry)
        edit->setAutoShrink(item.autoShrink && !item.barKind);
    edit->setBarcode(item.barKind, item.barShowText, item.rotate);
    // Kinds P, S and R get fixed backgrounds that override any stored colour; S and R in entry
    // mode also replace the field-name hint with a shown instruction.
    const QString kind = pickKindOf(item.fieldName);
    bool hintShown = false;
    QString hint = item.fieldName;
    if (kind == QLatin1String("P")) {
        EntrySurface::setBackground(edit, StoredColor::fromHtml("#C0DCC0"));
        if (entry)
            EntrySurface::setFontName(edit, QStringLiteral("MS Sans Serif"));
    } else if (kind == QLatin1String("S") || kind == QLatin1String("R")) {
        EntrySurface::setBackground(
            edit, StoredColor::fromHtml(kind == QLatin1String("S") ? "#FFFFA4" : "#FFD6C1"));
        if (entry) {
            hint = kind == QLatin1String("S") ? QStringLiteral("双击，选取寄件人")
                                              : QStringLiteral("双击，选取收件人");
            hintShown = true;
        }
    }
    // Any non-empty kind lets a double-click pick values into this edit, with the call run through
    // Guarded::run.
    if (entry && !kind.isEmpty())
        connect(edit, &FieldEdit::doubleClicked, edit,
                [](FieldEdit* e) { Guarded::run([e] { PickFields::pickIntoField(e); }); });
    EntrySurface::setHint(edit, hint, hintShown);
    return edit;
}

QWidget* EntryView::buildTickBox(const TemplateItem& item) {
    // A tick box is shown in the application's font, whatever its section stores.
    auto* box = new QCheckBox(m_form);
    EntrySurface::setHint(box, item.fieldName, false);
    if (m_mode == Mode::Design)
        showSide(box, item);
    // Tick boxes are bound only when the data set exists and has the field; otherwise they stay
    // unbound.
    if (m_mode == Mode::Entry && m_template->dataSet && m_template->dataSet->hasField(item.fieldName))
        DbControls::bindTick(box, m_template->dataSet, item.fieldName);
    return box;
}

QWidget* EntryView::buildLabel(const TemplateItem& item) {
    auto* label = new ItemLabel(m_form);
    EntrySurface::setHint(label, item.fieldName, false);
    label->setText(item.text);
    label->setAlignment(item.alignment | Qt::AlignTop);
    // The nominal colour is set first, so the designer reads button face unless a positive stored
    // colour then sets both property and palette.
    EntrySurface::setNominalBackground(label, StoredColor::clBtnFace);
    applyStoredBackground(label, item);
    applyFont(label, *m_template, item);
    return label;
}

QWidget* EntryView::buildImage(const TemplateItem& item) {
    auto* image = new ItemImage(m_form);
    // An empty picture item is still to be seen and grabbed in the designer.
    image->setAutoFillBackground(m_mode == Mode::Design);
    EntrySurface::setHint(image, item.fieldName, false);
    loadPicture(image, item.text);
    return image;
}

QWidget* EntryView::addPickButton(QWidget* field, bool receiver) {
    auto* button = new ClickPanel(QStringLiteral(">>"), m_form);
    button->setObjectName(QStringLiteral("btn_") + field->objectName());
    button->setProperty("tag", 99);
    EntrySurface::setBackground(button, StoredColor::fromHtml("#00FF00"));
    // The button is 20 pixels wide, flush with the field's right edge and as tall as the field;
    // e.g. a field at x 100, width 150, gives a button at x 250.
    button->setGeometry(field->x() + field->width(), field->y(), 20, field->height());
    EntrySurface::setHint(button,
                          receiver ? QStringLiteral("选择收件人 --- 或者双击输入框")
                                   : QStringLiteral("选择寄件人 --- 或者双击输入框"),
                          true);
    // A QPointer copy lets the click handler receive a null record if the data set is gone by the
    // time of the click.
    const QPointer<MemDataSet> record = m_template->dataSet;
    Guarded::connect(button, &ClickPanel::clicked, button, [record, receiver] {
        receiver ? PickFields::pickReceiver(record) : PickFields::pickSender(record);
    });
    button->show();
    button->raise();
    return button;
}

void EntryView::applyTabOrder() {
    // The stored tab orders are placed as the Windows edition created the controls: once
    // while building (a pick button before its field), then once more in item order.
    TabSequence tabs;
    const QList<TemplateItem*>& items = m_template->items();
    // First pass: a pick button is appended, then its field is placed at its stored order, which
    // can shift the button along.
    for (const TemplateItem* item : items) {
        if (!item->fillsField())
            continue;
        if (QWidget* button = m_pickButtons.value(item))
            tabs.place(button, -1);
        tabs.place(widgetOf(item), item->tabOrder);
    }
    // Second pass places each field again at its stored order.
    for (const TemplateItem* item : items)
        if (item->fillsField())
            tabs.place(widgetOf(item), item->tabOrder);
    tabs.apply();
}

QWidget* EntryView::widgetOf(const TemplateItem* item) const {
    return m_widgets.value(item);
}

TemplateItem* EntryView::itemOf(const QObject* widget) const {
    return m_items.value(widget);
}

QList<QWidget*> EntryView::widgets() const {
    QList<QWidget*> shown;
    // Ordered by the template's items, not by creation; items without a widget are skipped.
    if (m_template)
        for (const TemplateItem* item : m_template->items())
            if (QWidget* w = widgetOf(item))
                shown.append(w);
    return shown;
}

QWidget* EntryView::addWidget(TemplateItem* item) {
    return build(item);
}

void EntryView::removeWidget(const TemplateItem* item) {
    // The pick button goes first; a missing key yields a null QPointer, and deleting null does
    // nothing.
    delete m_pickButtons.take(item).data();
    if (QPointer<QWidget> w = m_widgets.take(item)) {
        // The reverse entry is dropped before the delete, so the destroyed handler finds nothing
        // left to remove.
        m_items.remove(w.data());
        delete w.data();
    }
}

void EntryView::refreshNames() {
    if (!m_template)
        return;
    for (const TemplateItem* item : m_template->items())
        if (QWidget* w = widgetOf(item))
            w->setObjectName(item->section);
}

void EntryView::refreshGeometry(const TemplateItem* item) {
    if (QWidget* w = widgetOf(item))
        w->setGeometry(item->geometry);
}

void EntryView::refresh(const TemplateItem* item) {
    QWidget* w = widgetOf(item);
    if (!w || !m_template)
        return;
    w->setGeometry(item->geometry);
    // Each kind refreshes only what its builder took from the item; backgrounds, hints and
    // bindings are not applied again.
    if (auto* edit = qobject_cast<FieldEdit*>(w)) {
        edit->setFieldAlignment(item->alignment);
        applyFont(edit, *m_template, *item);
        edit->setBarcode(item->barKind, item->barShowText, item->rotate);
    } else if (auto* label = qobject_cast<ItemLabel*>(w)) {
        label->setText(item->text);
        label->setAlignment(item->alignment | Qt::AlignTop);
        applyFont(label, *m_template, *item);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        showSide(box, *item);
    } else if (auto* image = qobject_cast<ItemImage*>(w);
               image && image->property(FileProperty).toString() != item->text) {
        loadPicture(image, item->text);
    }
}

void EntryView::showLabelTexts(const QList<std::pair<int, QString>>& texts) {
    if (!m_template)
        return;
    for (const auto& [index, text] : texts)
        if (auto* label = qobject_cast<ItemLabel*>(widgetOf(m_template->items().value(index))))
            label->setText(text);
}

void EntryView::markNumberFields(const QString& numberField) {
    if (!m_template)
        return;
    for (const TemplateItem* item : m_template->items()) {
        // A field counts as a number if its source is Number or its name matches the waybill's
        // number field, ignoring case; an empty name matches nothing.
        const bool number =
            item->source == TemplateItem::Source::Number ||
            (!numberField.isEmpty() && item->fieldName.compare(numberField, Qt::CaseInsensitive) == 0);
        // Only edits that report being bound are locked; design-mode edits get no bind call.
        if (auto* edit = qobject_cast<FieldEdit*>(widgetOf(item)); number && edit && edit->isBound()) {
            edit->setReadOnly(true);
            EntrySurface::setBackground(edit, StoredColor::clBtnFace);
        }
    }
}
