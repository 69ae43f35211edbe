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
    void Place(QWidget* w, int position) {
        m_list.removeAll(w);
        m_list.insert(position < 0 || position > m_list.size() ? m_list.size() : position, w);
    }
    void Apply() const {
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

QString LetterOf(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("C");
    if (a & Qt::AlignRight)
        return QStringLiteral("R");
    return QStringLiteral("L");
}

void SetTextColor(QWidget* w, int tcolor) {
    // An edit's frame is drawn in the window-text colour, so only its text takes the colour.
    QPalette p = w->palette();
    p.setColor(qobject_cast<FieldEdit*>(w) ? QPalette::Text : QPalette::WindowText,
               StoredColor::ToQColor(tcolor));
    w->setPalette(p);
}

// Font and colours of an entry field or a label (the template's size and "Arial" first,
// then what the section stores).
void ApplyFont(QWidget* w, const WaybillTemplate& model, const ItemSettings& s) {
    QFont font;
    font.setPointSize(model.FontSize > 0 ? model.FontSize : 12);
    if (s.color)
        SetBackground(w, *s.color);
    SetTextColor(w, s.fontColor.value_or(StoredColor::clBlue));
    if (s.fontSize)
        font.setPointSize(*s.fontSize);
    font.setBold(s.bold);
    font.setItalic(s.italic);
    font.setUnderline(s.underline);
    font.setStrikeOut(s.strikeOut);
    w->setFont(font);
    SetFontName(w, s.fontName.value_or(QStringLiteral("Arial")));
}

TemplateItem* NewItem(WaybillTemplate& model, QWidget* control, const ItemSettings& s,
                      const QString& fieldName) {
    TemplateItem* item = TemplateItem::FromSettings(s);
    item->Control = control;
    item->FieldName = fieldName;
    model.Items.append(item);
    return item;
}

void Place(QWidget* w, const ItemSettings& s) {
    w->setGeometry(s.left, s.top, s.width, s.height);
    w->show();
    w->raise();
}

ClickPanel* AddPickButton(WaybillTemplate& model, FieldEdit* field, bool receiver) {
    auto* button = new ClickPanel(QStringLiteral(">>"), model.Surface);
    button->setObjectName(QStringLiteral("btn_") + field->objectName());
    button->setProperty("tag", 99);
    SetBackground(button, StoredColor::FromHtml("#00FF00"));
    button->setGeometry(field->x() + field->width(), field->y(), 20, field->height());
    SetHint(button,
            receiver ? QStringLiteral("选择收件人 --- 或者双击输入框")
                     : QStringLiteral("选择寄件人 --- 或者双击输入框"),
            true);
    WaybillTemplate* m = &model;
    Guarded::Connect(button, &ClickPanel::clicked, button,
                     [m, receiver] { receiver ? PickFields::pickReceiver(*m) : PickFields::pickSender(*m); });
    button->show();
    button->raise();
    model.PickButtons.append(button);
    return button;
}

void BuildEntryField(WaybillTemplate& model, const ItemSettings& s, int mode, TabSequence& tabs) {
    auto* edit = new FieldEdit(model.Surface);
    edit->setObjectName(s.section);
    Place(edit, s);
    NewItem(model, edit, s, s.fieldName);
    if (s.dataType == 1) {
        edit->setReadOnly(true);
        SetBackground(edit, StoredColor::clBtnFace);
    } else {
        SetBackground(edit, StoredColor::clWindow);
    }
    model.NameMan.NewName(s.fieldName);
    const QString kind = PickKindOf(s.fieldName);
    const bool entry = mode == Entry;
    if (entry && (s.fieldName.compare(QLatin1String("R_Man"), Qt::CaseInsensitive) == 0 ||
                  s.fieldName.compare(QLatin1String("S_Man"), Qt::CaseInsensitive) == 0))
        tabs.Place(AddPickButton(model, edit, s.fieldName.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)),
                   -1);
    if (entry) {
        edit->bind(model.DataSet, s.fieldName);
    } else {
        edit->setPlainText(CaptionOf(s.fieldName));
        edit->setReadOnly(true);
    }
    tabs.Place(edit, s.tabOrder);
    edit->SetAlignment(ItemSettingsText::AlignmentOf(s.alignment));
    ApplyFont(edit, model, s);
    if (entry)
        edit->setAutoShrink(s.autoShrink && s.barKind.isEmpty());
    edit->setBarcode(s.barKind, s.barShowText == QLatin1String("Y"), s.rotate);
    bool hintShown = false;
    QString hint = s.fieldName;
    if (kind == QLatin1String("P")) {
        SetBackground(edit, StoredColor::FromHtml("#C0DCC0"));
        if (entry)
            SetFontName(edit, QStringLiteral("MS Sans Serif"));
    } else if (kind == QLatin1String("S") || kind == QLatin1String("R")) {
        SetBackground(edit, StoredColor::FromHtml(kind == QLatin1String("S") ? "#FFFFA4" : "#FFD6C1"));
        if (entry) {
            hint = kind == QLatin1String("S") ? QStringLiteral("双击，选取寄件人")
                                              : QStringLiteral("双击，选取收件人");
            hintShown = true;
        }
    }
    if (entry && !kind.isEmpty()) {
        WaybillTemplate* m = &model;
        QObject::connect(edit, &FieldEdit::DoubleClicked, edit,
                         [m](FieldEdit* e) { Guarded::Run([m, e] { PickFields::pickIntoField(*m, e); }); });
    }
    SetHint(edit, hint, hintShown);
}

void BuildTickBox(WaybillTemplate& model, const ItemSettings& s, TabSequence& tabs, bool entry) {
    auto* box = new QCheckBox(model.Surface);
    box->setObjectName(s.section);
    Place(box, s);
    SetHint(box, s.fieldName, false);
    tabs.Place(box, s.tabOrder);
    NewItem(model, box, s, s.fieldName);
    model.NameMan.NewName(s.fieldName);
    if (entry && model.DataSet && model.DataSet->HasField(s.fieldName))
        DbControls::BindTick(box, model.DataSet, s.fieldName);
}

void BuildLabel(WaybillTemplate& model, const ItemSettings& s) {
    auto* label = new ItemLabel(model.Surface);
    label->setObjectName(model.NameMan.NewName(QStringLiteral("Label")));
    Place(label, s);
    SetHint(label, s.fieldName, false);
    label->setText(s.text);
    label->setAlignment(ItemSettingsText::AlignmentOf(s.alignment) | Qt::AlignTop);
    label->setProperty(ColorProperty, StoredColor::clBtnFace);
    ApplyFont(label, model, s);
    NewItem(model, label, s, QString());
}

void LoadPicture(ItemImage* image, const QString& file) {
    if (file.isEmpty() || !QFileInfo::exists(file) || LiveFiles::Contains(file))
        return;
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull())
        ShowInfo(reader.errorString());
    else
        image->setPixmap(QPixmap::fromImage(picture));
}

void BuildImage(WaybillTemplate& model, const ItemSettings& s) {
    auto* image = new ItemImage(model.Surface);
    image->setObjectName(model.NameMan.NewName(QStringLiteral("Image")));
    Place(image, s);
    SetHint(image, s.fieldName, false);
    NewItem(model, image, s, QString());
    LoadPicture(image, s.text);
}

void Finish(WaybillTemplate& model, QWidget* control) {
    model.RefreshUsedKeys();
    control->show();
    control->raise();
}

} // namespace

QString HintOf(const QWidget* control) {
    return control->property(HintProperty).toString();
}

void ShowAsPaper(QWidget* surface) {
    QPalette paper = surface->palette();
    paper.setColor(QPalette::Window, Qt::white);
    surface->setPalette(paper);
    surface->setAutoFillBackground(true);
}

QString FontNameOf(const QWidget* control) {
    const QVariant stored = control->property(FontNameProperty);
    return stored.isValid() ? stored.toString() : control->font().family();
}

void SetFontName(QWidget* control, const QString& name) {
    control->setProperty(FontNameProperty, name);
    QFont font = control->font();
    font.setFamily(FontMap::Family(name));
    control->setFont(font);
}

int FontColorOf(const QWidget* control) {
    return StoredColor::FromQColor(control->palette().color(
        qobject_cast<const FieldEdit*>(control) ? QPalette::Text : QPalette::WindowText));
}

void SetFontColor(QWidget* control, int tcolor) {
    SetTextColor(control, tcolor);
}

void SetHint(QWidget* control, const QString& hint, bool shown) {
    control->setProperty(HintProperty, hint);
    control->setToolTip(shown ? hint : QString());
}

int BackgroundOf(const QWidget* control) {
    const QVariant v = control->property(ColorProperty);
    return v.isValid() ? v.toInt() : StoredColor::clWindow;
}

void SetBackground(QWidget* control, int tcolor) {
    control->setProperty(ColorProperty, tcolor);
    QPalette p = control->palette();
    p.setColor(QPalette::Base, StoredColor::ToQColor(tcolor));
    p.setColor(QPalette::Window, StoredColor::ToQColor(tcolor));
    control->setPalette(p);
}

void BuildEntrySurface(WaybillTemplate& model, QWidget* surface, QWidget* owner, int mode) {
    model.NameMan.Clear();
    model.Surface = surface;
    model.SurfaceOwner = owner;
    surface->hide();
    const auto showAgain = qScopeGuard([surface] { surface->show(); });

    const int w = WaybillTemplate::CmToPixels(model.PageWidthCm);
    const int h = WaybillTemplate::CmToPixels(model.PageHeightCm);
    surface->resize(w, h);
    if (QWidget* parent = surface->parentWidget())
        surface->move(std::max(0, (parent->width() - w) / 2), std::max(0, (parent->height() - h) / 2));

    BuildItems(model, model.ReadItemSettings(), mode);
}

void BuildItems(WaybillTemplate& model, const QList<ItemSettings>& sections, int mode) {
    QWidget* surface = model.Surface;
    TabSequence tabs;
    for (const ItemSettings& s : sections) {
        if (s.type == QLatin1String("E"))
            BuildEntryField(model, s, mode, tabs);
        else if (s.type == QLatin1String("C"))
            BuildTickBox(model, s, tabs, mode == Entry);
        else if (s.type == QLatin1String("L"))
            BuildLabel(model, s);
        else if (s.type == QLatin1String("I"))
            BuildImage(model, s);
    }
    // The stored tab sequence holds whatever order the controls were created in.
    for (const ItemSettings& s : sections)
        if (auto* control = surface->findChild<QWidget*>(s.section, Qt::FindDirectChildrenOnly))
            if (s.type == QLatin1String("E") || s.type == QLatin1String("C"))
                tabs.Place(control, s.tabOrder);
    tabs.Apply();
    model.RefreshUsedKeys();
    if (mode == Entry)
        if (const QString warning = model.UnknownFieldsMessage(); !warning.isEmpty())
            ShowWarning(warning);
}

TemplateItem* AddFieldItem(WaybillTemplate& model, const QString& type, const QString& key) {
    const int nextTab = int(model.Items.size());
    ItemSettings s;
    s.type = type;
    s.fieldName = key;
    s.barShowText = QStringLiteral("Y");
    TemplateItem* item = nullptr;
    QWidget* control = nullptr;
    if (type == QLatin1String("E")) {
        auto* edit = new FieldEdit(model.Surface);
        edit->setPlainText(CaptionOf(key));
        edit->setReadOnly(true);
        edit->setGeometry(0, 0, 80, 24);
        SetBackground(edit, StoredColor::clWindow);
        s.fontSize = model.FontSize;
        ApplyFont(edit, model, s);
        const QString kind = PickKindOf(key);
        if (kind == QLatin1String("P"))
            SetBackground(edit, StoredColor::FromHtml("#C0DCC0"));
        else if (kind == QLatin1String("S"))
            SetBackground(edit, StoredColor::FromHtml("#FFFFA4"));
        else if (kind == QLatin1String("R"))
            SetBackground(edit, StoredColor::FromHtml("#FFD6C1"));
        control = edit;
    } else if (type == QLatin1String("C")) {
        auto* box = new QCheckBox(model.Surface);
        box->setGeometry(0, 30, 13, 13);
        s.fontSize = 16;
        ApplyFont(box, model, s);
        control = box;
    } else {
        return nullptr;
    }
    control->setObjectName(model.NameMan.NewName(key));
    SetHint(control, key, false);
    control->setProperty(TabProperty, nextTab);
    item = NewItem(model, control, s, key);
    Finish(model, control);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    QCoreApplication::sendEvent(control, &release);
    return item;
}

TemplateItem* AddLabelItem(WaybillTemplate& model) {
    ItemSettings s;
    s.type = QStringLiteral("L");
    s.dataType = 3;
    s.text = QStringLiteral("文本");
    s.barShowText = QStringLiteral("Y");
    s.fontColor = StoredColor::clBlack;
    auto* label = new ItemLabel(s.text, model.Surface);
    label->setObjectName(model.NameMan.NewName(QStringLiteral("Label")));
    label->setGeometry(0, 0, 80, 24);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setProperty(ColorProperty, StoredColor::clBtnFace);
    SetHint(label, s.text, false);
    ApplyFont(label, model, s);
    SetTextColor(label, StoredColor::clBlack);
    TemplateItem* item = NewItem(model, label, s, QString());
    Finish(model, label);
    return item;
}

TemplateItem* AddImageItem(WaybillTemplate& model) {
    ItemSettings s;
    s.type = QStringLiteral("I");
    s.dataType = 4;
    auto* image = new ItemImage(model.Surface);
    image->setObjectName(model.NameMan.NewName(QStringLiteral("Image")));
    image->setGeometry(0, 0, 80, 80);
    image->setAutoFillBackground(true);
    SetHint(image, QStringLiteral("图片"), false);
    TemplateItem* item = NewItem(model, image, s, QString());
    Finish(model, image);
    return item;
}

void DeleteItem(WaybillTemplate& model, const QString& name) {
    for (qsizetype i = 0; i < model.Items.size(); ++i) {
        TemplateItem* item = model.Items[i];
        if (item->Control && item->Control->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            model.Items.removeAt(i);
            delete item;
            break;
        }
    }
    model.RefreshUsedKeys();
}

ItemSettings SettingsOf(const TemplateItem& item, const QString& section) {
    ItemSettings s;
    auto* w = qobject_cast<QWidget*>(item.Control.data());
    s.section = section;
    if (w) {
        s.left = w->x();
        s.top = w->y();
        s.width = w->width();
        s.height = w->height();
        s.tabOrder = w->property(TabProperty).toInt();
        s.fontName = FontNameOf(w);
        s.fontSize = w->font().pointSize();
        s.fontColor = FontColorOf(w);
        s.color = BackgroundOf(w);
        s.bold = w->font().bold();
        s.italic = w->font().italic();
        s.underline = w->font().underline();
        s.strikeOut = w->font().strikeOut();
    }
    if (auto* edit = qobject_cast<FieldEdit*>(w)) {
        s.type = QStringLiteral("E");
        s.fontSize = edit->itemPointSize();
        s.fieldName = edit->isBound() ? edit->DataField() : HintOf(edit);
        s.alignment = LetterOf(edit->Alignment());
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        s.type = QStringLiteral("C");
        s.fieldName = HintOf(box);
        s.alignment = box->layoutDirection() == Qt::RightToLeft ? QStringLiteral("R") : QStringLiteral("L");
    } else if (auto* label = qobject_cast<ItemLabel*>(w)) {
        s.type = QStringLiteral("L");
        s.caption = label->text();
        s.alignment = LetterOf(label->alignment());
    } else {
        s.type = QStringLiteral("I");
    }
    s.dataType = item.DataType;
    s.autoTypeID = item.AutoTypeID;
    s.text = item.Text;
    s.fieldCopy = item.FieldCopy;
    s.barShowText = item.BarShowText;
    s.barZoom = item.BarZoom;
    s.autoShrink = item.AutoShrink;
    s.barKind = item.BarKind;
    s.rotate = item.Rotate;
    return s;
}

void ShowLabelTexts(WaybillTemplate& model, const QList<std::pair<int, QString>>& texts) {
    for (const auto& [item, text] : texts)
        if (auto* label = qobject_cast<ItemLabel*>(model.Items.value(item) ? model.Items[item]->Control.data()
                                                                           : nullptr))
            label->setText(text);
}

void MarkNumberFields(WaybillTemplate& model, const QString& numberField) {
    for (const TemplateItem* item : model.Items) {
        const bool number =
            item->DataType == 2 ||
            (!numberField.isEmpty() && item->FieldName.compare(numberField, Qt::CaseInsensitive) == 0);
        if (auto* edit = qobject_cast<FieldEdit*>(item->Control.data()); number && edit && edit->isBound()) {
            edit->setReadOnly(true);
            SetBackground(edit, StoredColor::clBtnFace);
        }
    }
}

void SaveToTemplate(WaybillTemplate& model) {
    model.NameMan.Clear();
    QList<ItemSettings> sections;
    for (TemplateItem* item : model.Items) {
        const auto* w = qobject_cast<QWidget*>(item->Control.data());
        if (!w)
            continue;
        ItemSettings s = SettingsOf(*item, w->objectName());
        if (s.type == QLatin1String("E") || s.type == QLatin1String("C"))
            s.section = model.NameMan.NewName(s.fieldName);
        item->DataType = ItemSettingsText::StoredDataType(s.type, item->DataType);
        s.dataType = item->DataType;
        sections.append(s);
    }
    model.SaveToTemplate(sections);
}

} // namespace EntrySurface
