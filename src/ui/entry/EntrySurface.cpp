#include "EntrySurface.h"

#include "ClickPanel.h"
#include "DbControls.h"
#include "FieldCatalog.h"
#include "FieldEdit.h"
#include "FontMap.h"
#include "Guarded.h"
#include "ItemImage.h"
#include "ItemLabel.h"
#include "ItemSettingsText.h"
#include "LiveFiles.h"
#include "Messages.h"
#include "PickFields.h"
#include "StoredColor.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>

namespace EntrySurface {

namespace {

const char* const HintProperty = "hint";
const char* const ColorProperty = "tcolor";
const char* const TabProperty = "tabOrder";
const char* const FontNameProperty = "fontName"; // as the template stores it

// The parent's tab sequence as the Windows rules keep it: setting a control's position
// moves it there and shifts the others.
class TabSequence {
public:
    void place(QWidget* w, int position) {
        m_list.removeAll(w);
        m_list.insert(position < 0 || position > m_list.size() ? m_list.size() : position, w);
    }
    void apply() const {
        QWidget* previous = nullptr;
        for (int i = 0; i < m_list.size(); ++i) {
            m_list[i]->setProperty(TabProperty, i);
            if (previous)
                QWidget::setTabOrder(previous, m_list[i]);
            previous = m_list[i];
        }
    }

private:
    QList<QWidget*> m_list;
};

QString letterOf(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("C");
    if (a & Qt::AlignRight)
        return QStringLiteral("R");
    return QStringLiteral("L");
}

void setTextColor(QWidget* w, int tcolor) {
    // An edit's frame is drawn in the window-text colour, so only its text takes the colour.
    QPalette p = w->palette();
    p.setColor(qobject_cast<FieldEdit*>(w) ? QPalette::Text : QPalette::WindowText,
               StoredColor::toQColor(tcolor));
    w->setPalette(p);
}

// Font and colours of an entry field or a label (the template's size and "Arial" first,
// then what the section stores).
void applyFont(QWidget* w, const WaybillTemplate& model, const ItemSettings& s) {
    QFont font;
    font.setPointSize(model.fontSize > 0 ? model.fontSize : 12);
    // System colours (below zero) leave the widget's own background.
    if (s.color && *s.color > 0)
        setBackground(w, *s.color);
    setTextColor(w, s.fontColor.value_or(StoredColor::clBlue));
    if (s.fontSize)
        font.setPointSize(*s.fontSize);
    font.setBold(s.bold);
    font.setItalic(s.italic);
    font.setUnderline(s.underline);
    font.setStrikeOut(s.strikeOut);
    w->setFont(font);
    setFontName(w, s.fontName.value_or(QStringLiteral("Arial")));
}

TemplateItem* newItem(WaybillTemplate& model, QWidget* control, const ItemSettings& s,
                      const QString& fieldName) {
    TemplateItem* item = TemplateItem::fromSettings(s);
    item->control = control;
    item->fieldName = fieldName;
    model.items.append(item);
    return item;
}

void place(QWidget* w, const ItemSettings& s) {
    w->setGeometry(s.left, s.top, s.width, s.height);
    w->show();
    w->raise();
}

ClickPanel* addPickButton(WaybillTemplate& model, FieldEdit* field, bool receiver) {
    auto* button = new ClickPanel(QStringLiteral(">>"), model.surface);
    button->setObjectName(QStringLiteral("btn_") + field->objectName());
    button->setProperty("tag", 99);
    setBackground(button, StoredColor::fromHtml("#00FF00"));
    button->setGeometry(field->x() + field->width(), field->y(), 20, field->height());
    setHint(button,
            receiver ? QStringLiteral("选择收件人 --- 或者双击输入框")
                     : QStringLiteral("选择寄件人 --- 或者双击输入框"),
            true);
    WaybillTemplate* m = &model;
    Guarded::connect(button, &ClickPanel::clicked, button,
                     [m, receiver] { receiver ? PickFields::pickReceiver(*m) : PickFields::pickSender(*m); });
    button->show();
    button->raise();
    model.pickButtons.append(button);
    return button;
}

void buildEntryField(WaybillTemplate& model, const ItemSettings& s, int mode, TabSequence& tabs) {
    auto* edit = new FieldEdit(model.surface);
    edit->setObjectName(s.section);
    place(edit, s);
    newItem(model, edit, s, s.fieldName);
    if (s.dataType == 1) {
        edit->setReadOnly(true);
        setBackground(edit, StoredColor::clBtnFace);
    } else {
        setBackground(edit, StoredColor::clWindow);
    }
    model.nameMan.newName(s.fieldName);
    const QString kind = pickKindOf(s.fieldName);
    const bool entry = mode == Entry;
    if (entry && (s.fieldName.compare(QLatin1String("R_Man"), Qt::CaseInsensitive) == 0 ||
                  s.fieldName.compare(QLatin1String("S_Man"), Qt::CaseInsensitive) == 0))
        tabs.place(addPickButton(model, edit, s.fieldName.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)),
                   -1);
    if (entry) {
        edit->bind(model.dataSet, s.fieldName);
    } else {
        edit->setPlainText(captionOf(s.fieldName));
        edit->setReadOnly(true);
    }
    tabs.place(edit, s.tabOrder);
    edit->setFieldAlignment(ItemSettingsText::alignmentOf(s.alignment));
    applyFont(edit, model, s);
    if (entry)
        edit->setAutoShrink(s.autoShrink && s.barKind.isEmpty());
    edit->setBarcode(s.barKind, s.barShowText == QLatin1String("Y"), s.rotate);
    bool hintShown = false;
    QString hint = s.fieldName;
    if (kind == QLatin1String("P")) {
        setBackground(edit, StoredColor::fromHtml("#C0DCC0"));
        if (entry)
            setFontName(edit, QStringLiteral("MS Sans Serif"));
    } else if (kind == QLatin1String("S") || kind == QLatin1String("R")) {
        setBackground(edit, StoredColor::fromHtml(kind == QLatin1String("S") ? "#FFFFA4" : "#FFD6C1"));
        if (entry) {
            hint = kind == QLatin1String("S") ? QStringLiteral("双击，选取寄件人")
                                              : QStringLiteral("双击，选取收件人");
            hintShown = true;
        }
    }
    if (entry && !kind.isEmpty()) {
        WaybillTemplate* m = &model;
        QObject::connect(edit, &FieldEdit::doubleClicked, edit,
                         [m](FieldEdit* e) { Guarded::run([m, e] { PickFields::pickIntoField(*m, e); }); });
    }
    setHint(edit, hint, hintShown);
}

void buildTickBox(WaybillTemplate& model, const ItemSettings& s, TabSequence& tabs, bool entry) {
    auto* box = new QCheckBox(model.surface);
    box->setObjectName(s.section);
    place(box, s);
    setHint(box, s.fieldName, false);
    tabs.place(box, s.tabOrder);
    newItem(model, box, s, s.fieldName)->storedFont = s;
    model.nameMan.newName(s.fieldName);
    if (entry && model.dataSet && model.dataSet->hasField(s.fieldName))
        DbControls::bindTick(box, model.dataSet, s.fieldName);
}

void buildLabel(WaybillTemplate& model, const ItemSettings& s) {
    auto* label = new ItemLabel(model.surface);
    label->setObjectName(model.nameMan.newName(QStringLiteral("Label")));
    place(label, s);
    setHint(label, s.fieldName, false);
    label->setText(s.text);
    label->setAlignment(ItemSettingsText::alignmentOf(s.alignment) | Qt::AlignTop);
    label->setProperty(ColorProperty, StoredColor::clBtnFace);
    applyFont(label, model, s);
    newItem(model, label, s, QString());
}

void loadPicture(ItemImage* image, const QString& file) {
    if (file.isEmpty() || !QFileInfo::exists(file) || LiveFiles::contains(file))
        return;
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull())
        showInfo(reader.errorString());
    else
        image->setPixmap(QPixmap::fromImage(picture));
}

void buildImage(WaybillTemplate& model, const ItemSettings& s) {
    auto* image = new ItemImage(model.surface);
    image->setObjectName(model.nameMan.newName(QStringLiteral("Image")));
    place(image, s);
    setHint(image, s.fieldName, false);
    newItem(model, image, s, QString());
    loadPicture(image, s.text);
}

void finish(WaybillTemplate& model, QWidget* control) {
    model.refreshUsedKeys();
    control->show();
    control->raise();
}

} // namespace

QString hintOf(const QWidget* control) {
    return control->property(HintProperty).toString();
}

Paper newPaper(QWidget* parent) {
    Paper paper;
    paper.form = new QWidget(parent);
    paper.form->setObjectName(QStringLiteral("form"));
    QPalette white = paper.form->palette();
    white.setColor(QPalette::Window, Qt::white);
    paper.form->setPalette(white);
    paper.form->setAutoFillBackground(true);
    paper.picture = new QLabel(paper.form);
    paper.picture->setObjectName(QStringLiteral("formPicture"));
    paper.picture->setScaledContents(true);
    paper.picture->setProperty("tag", 99);
    return paper;
}

QString fontNameOf(const QWidget* control) {
    const QVariant stored = control->property(FontNameProperty);
    return stored.isValid() ? stored.toString() : control->font().family();
}

void setFontName(QWidget* control, const QString& name) {
    control->setProperty(FontNameProperty, name);
    QFont font = control->font();
    font.setFamily(FontMap::family(name));
    control->setFont(font);
}

int fontColorOf(const QWidget* control) {
    return StoredColor::fromQColor(control->palette().color(
        qobject_cast<const FieldEdit*>(control) ? QPalette::Text : QPalette::WindowText));
}

void setFontColor(QWidget* control, int tcolor) {
    setTextColor(control, tcolor);
}

void setHint(QWidget* control, const QString& hint, bool shown) {
    control->setProperty(HintProperty, hint);
    control->setToolTip(shown ? hint : QString());
}

int backgroundOf(const QWidget* control) {
    const QVariant v = control->property(ColorProperty);
    return v.isValid() ? v.toInt() : StoredColor::clWindow;
}

void setBackground(QWidget* control, int tcolor) {
    control->setProperty(ColorProperty, tcolor);
    QPalette p = control->palette();
    p.setColor(QPalette::Base, StoredColor::toQColor(tcolor));
    p.setColor(QPalette::Window, StoredColor::toQColor(tcolor));
    control->setPalette(p);
}

void buildEntrySurface(WaybillTemplate& model, QWidget* surface, QWidget* owner, int mode) {
    model.nameMan.clear();
    model.surface = surface;
    model.surfaceOwner = owner;
    surface->hide();
    const auto showAgain = qScopeGuard([surface] { surface->show(); });

    const int w = WaybillTemplate::cmToPixels(model.pageWidthCm);
    const int h = WaybillTemplate::cmToPixels(model.pageHeightCm);
    surface->resize(w, h);
    if (QWidget* parent = surface->parentWidget())
        surface->move(std::max(0, (parent->width() - w) / 2), std::max(0, (parent->height() - h) / 2));

    buildItems(model, model.readItemSettings(), mode);
}

void buildItems(WaybillTemplate& model, const QList<ItemSettings>& sections, int mode) {
    QWidget* surface = model.surface;
    TabSequence tabs;
    for (const ItemSettings& s : sections) {
        if (s.type == QLatin1String("E"))
            buildEntryField(model, s, mode, tabs);
        else if (s.type == QLatin1String("C"))
            buildTickBox(model, s, tabs, mode == Entry);
        else if (s.type == QLatin1String("L"))
            buildLabel(model, s);
        else if (s.type == QLatin1String("I"))
            buildImage(model, s);
    }
    // The stored tab sequence holds whatever order the controls were created in.
    for (const ItemSettings& s : sections)
        if (auto* control = surface->findChild<QWidget*>(s.section, Qt::FindDirectChildrenOnly))
            if (s.type == QLatin1String("E") || s.type == QLatin1String("C"))
                tabs.place(control, s.tabOrder);
    tabs.apply();
    model.refreshUsedKeys();
    if (mode == Entry)
        if (const QString warning = model.unknownFieldsMessage(); !warning.isEmpty())
            showWarning(warning);
}

TemplateItem* addFieldItem(WaybillTemplate& model, const QString& type, const QString& key) {
    const int nextTab = int(model.items.size());
    ItemSettings s;
    s.type = type;
    s.fieldName = key;
    s.barShowText = QStringLiteral("Y");
    TemplateItem* item = nullptr;
    QWidget* control = nullptr;
    if (type == QLatin1String("E")) {
        auto* edit = new FieldEdit(model.surface);
        edit->setPlainText(captionOf(key));
        edit->setReadOnly(true);
        edit->setGeometry(0, 0, 80, 24);
        setBackground(edit, StoredColor::clWindow);
        s.fontSize = model.fontSize;
        applyFont(edit, model, s);
        const QString kind = pickKindOf(key);
        if (kind == QLatin1String("P"))
            setBackground(edit, StoredColor::fromHtml("#C0DCC0"));
        else if (kind == QLatin1String("S"))
            setBackground(edit, StoredColor::fromHtml("#FFFFA4"));
        else if (kind == QLatin1String("R"))
            setBackground(edit, StoredColor::fromHtml("#FFD6C1"));
        control = edit;
    } else if (type == QLatin1String("C")) {
        auto* box = new QCheckBox(model.surface);
        box->setGeometry(0, 30, 13, 13);
        s.fontSize = 16;
        applyFont(box, model, s);
        control = box;
    } else {
        return nullptr;
    }
    control->setObjectName(model.nameMan.newName(key));
    setHint(control, key, false);
    control->setProperty(TabProperty, nextTab);
    item = newItem(model, control, s, key);
    item->color = backgroundOf(control);
    finish(model, control);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    QCoreApplication::sendEvent(control, &release);
    return item;
}

TemplateItem* addLabelItem(WaybillTemplate& model) {
    ItemSettings s;
    s.type = QStringLiteral("L");
    s.dataType = 3;
    s.text = QStringLiteral("文本");
    s.barShowText = QStringLiteral("Y");
    s.fontColor = StoredColor::clBlack;
    auto* label = new ItemLabel(s.text, model.surface);
    label->setObjectName(model.nameMan.newName(QStringLiteral("Label")));
    label->setGeometry(0, 0, 80, 24);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setProperty(ColorProperty, StoredColor::clBtnFace);
    setHint(label, s.text, false);
    applyFont(label, model, s);
    setTextColor(label, StoredColor::clBlack);
    TemplateItem* item = newItem(model, label, s, QString());
    item->color = backgroundOf(label);
    finish(model, label);
    return item;
}

TemplateItem* addImageItem(WaybillTemplate& model) {
    ItemSettings s;
    s.type = QStringLiteral("I");
    s.dataType = 4;
    auto* image = new ItemImage(model.surface);
    image->setObjectName(model.nameMan.newName(QStringLiteral("Image")));
    image->setGeometry(0, 0, 80, 80);
    image->setAutoFillBackground(true);
    setHint(image, QStringLiteral("图片"), false);
    TemplateItem* item = newItem(model, image, s, QString());
    item->color = backgroundOf(image);
    finish(model, image);
    return item;
}

void deleteItem(WaybillTemplate& model, const QString& name) {
    for (qsizetype i = 0; i < model.items.size(); ++i) {
        TemplateItem* item = model.items[i];
        if (item->control && item->control->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            model.items.removeAt(i);
            delete item;
            break;
        }
    }
    model.refreshUsedKeys();
}

ItemSettings settingsOf(const TemplateItem& item, const QString& section) {
    ItemSettings s;
    auto* w = qobject_cast<QWidget*>(item.control.data());
    s.section = section;
    if (w) {
        s.left = w->x();
        s.top = w->y();
        s.width = w->width();
        s.height = w->height();
        s.tabOrder = w->property(TabProperty).toInt();
        s.fontName = fontNameOf(w);
        s.fontSize = w->font().pointSize();
        s.fontColor = fontColorOf(w);
        s.bold = w->font().bold();
        s.italic = w->font().italic();
        s.underline = w->font().underline();
        s.strikeOut = w->font().strikeOut();
    }
    if (auto* edit = qobject_cast<FieldEdit*>(w)) {
        s.type = QStringLiteral("E");
        s.fontSize = edit->itemPointSize();
        s.fieldName = edit->isBound() ? edit->dataField() : hintOf(edit);
        s.alignment = letterOf(edit->fieldAlignment());
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        s.type = QStringLiteral("C");
        s.fieldName = hintOf(box);
        s.alignment = box->layoutDirection() == Qt::RightToLeft ? QStringLiteral("R") : QStringLiteral("L");
    } else if (auto* label = qobject_cast<ItemLabel*>(w)) {
        s.type = QStringLiteral("L");
        s.caption = label->text();
        s.alignment = letterOf(label->alignment());
    } else {
        s.type = QStringLiteral("I");
    }
    if (item.color)
        s.color = item.color;
    else if (w)
        s.color = backgroundOf(w);
    if (const std::optional<ItemSettings>& f = item.storedFont) {
        s.fontName = f->fontName;
        s.fontSize = f->fontSize;
        s.fontColor = f->fontColor;
        s.bold = f->bold;
        s.italic = f->italic;
        s.underline = f->underline;
        s.strikeOut = f->strikeOut;
    }
    s.dataType = item.dataType;
    s.autoTypeID = item.autoTypeId;
    s.text = item.text;
    s.fieldCopy = item.fieldCopy;
    s.barShowText = item.barShowText;
    s.barZoom = item.barZoom;
    s.autoShrink = item.autoShrink;
    s.barKind = item.barKind;
    s.rotate = item.rotate;
    return s;
}

void showLabelTexts(WaybillTemplate& model, const QList<std::pair<int, QString>>& texts) {
    for (const auto& [item, text] : texts)
        if (auto* label = qobject_cast<ItemLabel*>(model.items.value(item) ? model.items[item]->control.data()
                                                                           : nullptr))
            label->setText(text);
}

void markNumberFields(WaybillTemplate& model, const QString& numberField) {
    for (const TemplateItem* item : model.items) {
        const bool number =
            item->dataType == 2 ||
            (!numberField.isEmpty() && item->fieldName.compare(numberField, Qt::CaseInsensitive) == 0);
        if (auto* edit = qobject_cast<FieldEdit*>(item->control.data()); number && edit && edit->isBound()) {
            edit->setReadOnly(true);
            setBackground(edit, StoredColor::clBtnFace);
        }
    }
}

void saveToTemplate(WaybillTemplate& model) {
    model.nameMan.clear();
    QList<ItemSettings> sections;
    for (TemplateItem* item : model.items) {
        const auto* w = qobject_cast<QWidget*>(item->control.data());
        if (!w)
            continue;
        ItemSettings s = settingsOf(*item, w->objectName());
        if (s.type == QLatin1String("E") || s.type == QLatin1String("C"))
            s.section = model.nameMan.newName(s.fieldName);
        item->dataType = ItemSettingsText::storedDataType(s.type, item->dataType);
        s.dataType = item->dataType;
        sections.append(s);
    }
    model.saveToTemplate(sections);
}

} // namespace EntrySurface
