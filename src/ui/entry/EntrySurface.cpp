/*
 * Reads and writes the stored look of template-item widgets. Hints, font names and background
 * colours are kept as dynamic properties beside the font and palette the widget actually shows.
 * Setters write the property first and then update what is visible. Getters prefer the property
 * and fall back to what the widget shows. The font colour is read back from the palette.
 */
#include "EntrySurface.h"

#include "FieldEdit.h"
#include "FontMap.h"
#include "StoredColor.h"

#include <QLabel>

namespace EntrySurface {

namespace {

const char* const HintProperty = "hint";
const char* const ColorProperty = "tcolor";
const char* const FontNameProperty = "fontName"; // as the template stores it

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
    // Tag 99 marks the picture label; pick buttons beside fields carry the same tag.
    paper.picture->setProperty("tag", 99);
    return paper;
}

QString fontNameOf(const QWidget* control) {
    const QVariant stored = control->property(FontNameProperty);
    // Without a stored name, the shown family is returned, which may be a mapped family rather
    // than the template's own name.
    return stored.isValid() ? stored.toString() : control->font().family();
}

void setFontName(QWidget* control, const QString& name) {
    control->setProperty(FontNameProperty, name);
    QFont font = control->font();
    font.setFamily(FontMap::family(name));
    control->setFont(font);
}

int fontColorOf(const QWidget* control) {
    // Edits keep the font colour in the Text role and other widgets in WindowText, the same choice
    // setFontColor makes.
    return StoredColor::fromQColor(control->palette().color(
        qobject_cast<const FieldEdit*>(control) ? QPalette::Text : QPalette::WindowText));
}

void setFontColor(QWidget* control, int tcolor) {
    // An edit's frame is drawn in the window-text colour, so only its text takes the colour.
    QPalette p = control->palette();
    p.setColor(qobject_cast<FieldEdit*>(control) ? QPalette::Text : QPalette::WindowText,
               StoredColor::toQColor(tcolor));
    control->setPalette(p);
}

void setHint(QWidget* control, const QString& hint, bool shown) {
    control->setProperty(HintProperty, hint);
    control->setToolTip(shown ? hint : QString());
}

int backgroundOf(const QWidget* control) {
    const QVariant v = control->property(ColorProperty);
    // A widget with no stored colour reads as clWindow.
    return v.isValid() ? v.toInt() : StoredColor::clWindow;
}

void setNominalBackground(QWidget* control, int tcolor) {
    // Only the property changes; the palette is left alone, so the widget paints as before.
    control->setProperty(ColorProperty, tcolor);
}

void setBackground(QWidget* control, int tcolor) {
    control->setProperty(ColorProperty, tcolor);
    QPalette p = control->palette();
    // Both Base and Window are set, so an edit's text area and a plain widget's background take
    // the colour alike.
    p.setColor(QPalette::Base, StoredColor::toQColor(tcolor));
    p.setColor(QPalette::Window, StoredColor::toQColor(tcolor));
    control->setPalette(p);
}

} // namespace EntrySurface
