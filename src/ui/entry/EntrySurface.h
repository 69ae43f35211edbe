#pragma once

#include <QString>

class QLabel;
class QWidget;

// How the widgets of template items show the stored values: hints, font names and colours
// kept as the template stores them, and the paper they stand on.
namespace EntrySurface {

// The hint holds an entry field's key; only some hints are shown as tool tips.
QString hintOf(const QWidget* control);
// The form the items stand on: white paper where no form picture covers it (thermal
// labels have none), and the label that shows the picture.
struct Paper {
    QWidget* form = nullptr;
    QLabel* picture = nullptr;
};
Paper newPaper(QWidget* parent);
// The font name as the template stores it ("Arial", "宋体"); the control shows the mapped
// family (FontMap).
QString fontNameOf(const QWidget* control);
void setFontName(QWidget* control, const QString& name);
void setHint(QWidget* control, const QString& hint, bool shown);
// Font colour as stored (0x00BBGGRR).
int fontColorOf(const QWidget* control);
void setFontColor(QWidget* control, int tcolor);
// Background colour as stored (0x00BBGGRR or a negative system colour).
int backgroundOf(const QWidget* control);
void setBackground(QWidget* control, int tcolor);
// The colour the designer shows for a control that paints no background of its own.
void setNominalBackground(QWidget* control, int tcolor);

} // namespace EntrySurface
