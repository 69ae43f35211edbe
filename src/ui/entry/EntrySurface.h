#pragma once

#include "ItemSettings.h"

#include <QString>

class QLabel;
class QWidget;
class TemplateItem;
class WaybillTemplate;

// The fill-in controls of a template laid over its form picture: bound to the open
// waybill in entry mode, inert in design mode (the designer moves them).
namespace EntrySurface {

enum Mode { Entry = 0, Design = 1 };

// Sizes and centres the surface on the template's paper and builds one control per item.
void buildEntrySurface(WaybillTemplate& model, QWidget* surface, QWidget* owner, int mode);

// Builds items from settings onto the model's surface (after the ones it has).
void buildItems(WaybillTemplate& model, const QList<ItemSettings>& sections, int mode);

// Design mode: new items at their starting bounds; the answer is the new item.
TemplateItem* addFieldItem(WaybillTemplate& model, const QString& type, const QString& key);
TemplateItem* addLabelItem(WaybillTemplate& model);
TemplateItem* addImageItem(WaybillTemplate& model);
// Removes the first item whose control has that name (ignoring case).
void deleteItem(WaybillTemplate& model, const QString& name);

// Reads the controls back into the settings text and writes the whole row.
void saveToTemplate(WaybillTemplate& model);

// The waybill's view of an entry surface: the fixed-text items show these texts (by
// item), and the boxes of the number field (and every number item) cannot be typed in.
void showLabelTexts(WaybillTemplate& model, const QList<std::pair<int, QString>>& texts);
void markNumberFields(WaybillTemplate& model, const QString& numberField);
// One item as its control shows it now, under the given section name.
ItemSettings settingsOf(const TemplateItem& item, const QString& section);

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

} // namespace EntrySurface
