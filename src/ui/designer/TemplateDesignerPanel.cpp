// The designer window's behaviour: opening and saving a template, the field list, and
// the item panel that shows and edits the current item and the selection.
#include "TemplateDesigner.h"

#include "AddressRegion.h"
#include "AppError.h"
#include "Barcode.h"
#include "DesignCanvas.h"
#include "DesignController.h"
#include "EntrySurface.h"
#include "EntryView.h"
#include "FieldCatalog.h"
#include "FieldEdit.h"
#include "FormPicture.h"
#include "Guarded.h"
#include "ItemSettingsText.h"
#include "Messages.h"
#include "MmGrid.h"
#include "NewItems.h"
#include "RenameTemplateDialog.h"
#include "Seam.h"
#include "StockLabels.h"
#include "StoredColor.h"
#include "SurfaceUnits.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

namespace {
// Each row of the source combo stands for the item source value at that place, so row i means
// source TypeOfIndex[i]: row 2 is source 3 and row 4 is source 2. switchTypePanels and applyPanel
// read the table forward, and loadPanel reads it backward through indexOfType.
const int TypeOfIndex[] = {0, 1, 3, 4, 2};

// This is the reverse lookup, a scan of the five entries; for example, source 4 gives row 3. A
// value missing from the table gives -1, which leaves the combo with no row chosen and hides every
// type panel in switchTypePanels.
int indexOfType(int dataType) {
    for (int i = 0; i < 5; ++i)
        if (TypeOfIndex[i] == dataType)
            return i;
    return -1;
}

// The colour number is kept on the label as its "tcolor" property, so applyPanel and chooseColor
// read back the stored value rather than turning the palette colour into a number again. Without
// autoFillBackground the Window colour would not be painted.
void setLabelColor(QLabel* label, int tcolor) {
    label->setProperty("tcolor", tcolor);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, StoredColor::toQColor(tcolor));
    label->setPalette(p);
}
} // namespace

// Steps run in a set order. The history is cleared so undo cannot bring back another template's
// items. The header boxes are filled before the controller exists. Only then is applying turned
// on, and the saved state is taken last, so reject compares against the design just loaded.
void TemplateDesigner::openTemplate(int templateId) {
    m_templateId = templateId;
    m_currentItem = nullptr;
    m_scene->clear(); // the previous canvas with its designer
    m_history.clear();
    m_canvas = new DesignCanvas;
    m_canvas->loadTemplate(templateId);
    m_scene->addWidget(m_canvas)->setPos(0, 0);
    m_scene->setSceneRect(QRectF(QPointF(0, 0), m_canvas->size()));
    loadHeader();
    // The controller reports each selection to itemSelected and calls beforeChange ahead of each
    // change it makes, so a drag is one undo step. Through setPlace it writes the dragged bounds
    // into the model item.
    m_designer = new DesignController(m_canvas, [this](QWidget* control) { itemSelected(control); });
    m_designer->setBeforeChange([this] { beforeChange(); });
    m_designer->setPlace([this](QWidget* control, const QRect& bounds) {
        if (TemplateItem* item = m_canvas->view()->itemOf(control)) {
            item->geometry = bounds;
            m_canvas->view()->refreshGeometry(item);
            // The position boxes follow the current item as it is dragged.
            if (control == m_currentItem)
                showPlace(*item);
        }
    });
    // The field list is built after the canvas because its show flags come from the keys the
    // loaded template already uses.
    loadItemGrid();
    applyGrid();
    m_applyEnabled = true;
    m_savedState = designState();
}

// The design is flattened into one byte string with '\0' between its parts: item settings, name,
// description, trimmed carrier, the five numeric header boxes, then a SHA-1 of the picture bytes.
// It is only compared with m_savedState. Trimming the carrier as storeHeader does means a trailing
// space alone is not counted as a change. Without a canvas the result is empty.
QByteArray TemplateDesigner::designState() const {
    if (!m_canvas)
        return {};
    QByteArray state = ItemSettingsText::write(snapshot()).toUtf8();
    for (const QLineEdit* box : {templateNameBox(), descBox()})
        state += '\0' + box->text().toUtf8();
    state += '\0' + carrierBox()->currentText().trimmed().toUtf8();
    for (double value : {paperWidthBox()->value(), paperHeightBox()->value(), double(fontSizeBox()->value()),
                         double(offsetLeftBox()->value()), double(offsetTopBox()->value())})
        state += '\0' + QByteArray::number(value);
    state += '\0' + QCryptographicHash::hash(m_canvas->model()->pictureData, QCryptographicHash::Sha1);
    return state;
}

void TemplateDesigner::reject() {
    // A design that matches the last opened or saved state closes without asking.
    if (designState() != m_savedState) {
        switch (askSaveChanges()) {
        // Cancel returns before QDialog::reject, so the window stays open with its changes.
        case Seam::Choice::Cancel:
            return;
        case Seam::Choice::Yes:
            // Saving closes the window; a refused name keeps it open with the changes.
            Guarded::run([this] { saveTemplate(); });
            return;
        // No falls through to QDialog::reject, which closes and drops the changes.
        case Seam::Choice::No:
            break;
        }
    }
    QDialog::reject();
}

// The grid is looked up as a direct child of the form panel. It is created only when the box is
// checked and none exists, and deleted only when unchecked and one exists, so repeated calls never
// stack grids. Snapping follows the box either way.
void TemplateDesigner::applyGrid() {
    if (!m_canvas || !m_designer)
        return;
    auto* grid = m_canvas->formPanel()->findChild<MmGrid*>(QString(), Qt::FindDirectChildrenOnly);
    if (snapGridBox()->isChecked() && !grid) {
        grid = new MmGrid(m_canvas->formPanel());
        // Lowering the grid and then the picture leaves the picture at the bottom with the grid
        // just above it.
        grid->lower();
        m_canvas->formPicture()->lower();
        grid->show();
    } else if (!snapGridBox()->isChecked() && grid) {
        delete grid;
    }
    m_designer->setSnapToMm(snapGridBox()->isChecked());
}

void TemplateDesigner::loadHeader() {
    const WaybillTemplate* m = m_canvas->model();
    templateNameBox()->setText(m->templateName);
    descBox()->setText(m->templateDesc);
    // A carrier not in the list makes findText return -1, which clears the index; setEditText
    // still shows the stored name in the editable box.
    carrierBox()->setCurrentIndex(carrierBox()->findText(m->carrier));
    carrierBox()->setEditText(m->carrier);
    paperWidthBox()->setValue(m->pageWidthCm);
    paperHeightBox()->setValue(m->pageHeightCm);
    fontSizeBox()->setValue(m->fontSize);
    offsetLeftBox()->setValue(m->offsetLeftMm);
    offsetTopBox()->setValue(m->offsetTopMm);
}

// This is the reverse of loadHeader: the boxes are written into the model, so saveTemplate calls
// it before the model saves. The font size is narrowed to quint16.
void TemplateDesigner::storeHeader() {
    WaybillTemplate* m = m_canvas->model();
    m->templateName = templateNameBox()->text();
    m->templateDesc = descBox()->text();
    m->carrier = carrierBox()->currentText().trimmed();
    m->pageWidthCm = paperWidthBox()->value();
    m->pageHeightCm = paperHeightBox()->value();
    m->fontSize = quint16(fontSizeBox()->value());
    m->offsetLeftMm = offsetLeftBox()->value();
    m->offsetTopMm = offsetTopBox()->value();
}

// A name that is empty after trimming is refused. The duplicate check runs only for a new template
// (id ≤ 0) and matches the untrimmed text against every known name without regard to case. An
// opened template is not checked, so its own name in the list does not refuse it. On refusal,
// focus returns to the name box.
bool TemplateDesigner::validateName() {
    QString refusal;
    if (templateNameBox()->text().trimmed().isEmpty())
        refusal = QStringLiteral("模板名称不能为空");
    else if (m_templateId <= 0 && m_templateNames.contains(templateNameBox()->text(), Qt::CaseInsensitive))
        refusal = QStringLiteral("模板名称重复，请重新命名");
    if (refusal.isEmpty())
        return true;
    showInfo(refusal);
    templateNameBox()->setFocus();
    return false;
}

// One row is made per catalog entry, in catalog order, holding group, type, key, caption, a show
// flag and a running id from 1. The flag is true when the template uses that key, with case
// ignored. itemSelected relies on row p here being catalog entry p.
void TemplateDesigner::loadItemGrid() {
    QList<QList<QVariant>> rows;
    int id = 0;
    const QStringList used = m_canvas->model()->usedKeys();
    for (const auto& e : FieldCatalog::entries())
        rows.append(
            {e.group, e.itemType(), e.key, e.caption, used.contains(e.key, Qt::CaseInsensitive), ++id});
    m_fields.emptyDataSet();
    m_fields.appendRows(rows);
}

// Every row is rebuilt with its values copied and only "show" worked out again from FieldName. The
// dataset's current row, the view's row and the scroll position are read first and put back
// afterwards, so emptying and refilling does not move the user's place.
void TemplateDesigner::refreshShowFlags() {
    const int current = m_fields.currentRow();
    const int viewRow = m_fieldList->currentIndex().row();
    // The list stays where it stands, so the row under the pointer stays the same field.
    const int scrolled = m_fieldList->verticalScrollBar()->value();
    QList<QList<QVariant>> rows;
    const QStringList used = m_canvas->model()->usedKeys();
    for (int r = 0; r < m_fields.recordCount(); ++r) {
        QList<QVariant> row;
        for (int f = 0; f < m_fields.fieldCount(); ++f)
            row.append(m_fields.valueAt(r, f));
        row[m_fields.fieldIndex(QStringLiteral("show"))] = used.contains(
            row[m_fields.fieldIndex(QStringLiteral("FieldName"))].toString(), Qt::CaseInsensitive);
        rows.append(row);
    }
    m_fields.emptyDataSet();
    m_fields.appendRows(rows);
    if (current >= 0 && current < m_fields.recordCount())
        m_fields.setCurrentRow(current);
    if (viewRow >= 0) {
        // With auto-scroll off, selectRow marks the row without scrolling the list.
        m_fieldList->setAutoScroll(false);
        m_fieldList->selectRow(viewRow);
        m_fieldList->setAutoScroll(true);
    }
    m_fieldList->verticalScrollBar()->setValue(scrolled);
}

// The item's catalog caption is found by a case-insensitive match on its field name, then mapped
// through the filter. A field that the filter hides gives an invalid index and is left unselected.
// Items that fill no field clear the label.
void TemplateDesigner::itemSelected(QWidget* control) {
    m_currentItem = control;
    const TemplateItem* item = m_canvas->view()->itemOf(control);
    if (!item || !item->fillsField()) {
        fieldLabel()->clear();
    } else {
        const auto& entries = FieldCatalog::entries();
        for (int p = 0; p < entries.size(); ++p) {
            if (entries[p].key.compare(item->fieldName, Qt::CaseInsensitive) != 0)
                continue;
            fieldLabel()->setText(entries[p].caption);
            const QModelIndex source = m_filter->sourceModel()->index(p, 0);
            const QModelIndex shown = m_filter->mapFromSource(source);
            // Marked where the list stands: scrolling it would put another field under
            // the pointer of the next double-click.
            if (shown.isValid()) {
                m_fieldList->setAutoScroll(false);
                m_fieldList->selectRow(shown.row());
                m_fieldList->setAutoScroll(true);
            }
        }
    }
    loadPanel(control);
}

// Applying is turned off while the boxes are filled, so applyPanel, which returns while it is off,
// writes nothing back from the loading. The scope guard turns it on again on every way out, the
// early returns included.
void TemplateDesigner::loadPanel(QWidget* control) {
    const TemplateItem* item = m_canvas->view()->itemOf(control);
    if (!item)
        return;
    m_applyEnabled = false;
    const auto enable = qScopeGuard([this] { m_applyEnabled = true; });
    (item->alignment & Qt::AlignRight     ? alignRightButton()
     : item->alignment & Qt::AlignHCenter ? alignCenterButton()
                                          : alignLeftButton())
        ->setChecked(true);
    // Items that fill no field show 0, since only field items store a tab order.
    tabOrderBox()->setValue(item->fillsField() ? item->tabOrder : 0);
    // Pictures keep whatever colour and font boxes were shown before.
    if (item->kind != TemplateItem::Kind::Picture) {
        // Colours and font as the item is shown (group colours, the template's defaults).
        setLabelColor(fontColorLabel(), EntrySurface::fontColorOf(control));
        setLabelColor(colorLabel(), EntrySurface::backgroundOf(control));
        const QFont f = control->font();
        // The name as stored, shown even when no such font is installed here.
        const QString name = EntrySurface::fontNameOf(control);
        // MatchFixedString matches without regard to case.
        const int index = m_fontName->findText(name, Qt::MatchFixedString);
        if (index >= 0)
            m_fontName->setCurrentIndex(index);
        else
            m_fontName->setEditText(name);
        itemFontSizeBox()->setValue(f.pointSize());
        boldButton()->setChecked(f.bold());
        italicButton()->setChecked(f.italic());
        underlineButton()->setChecked(f.underline());
        strikeOutButton()->setChecked(f.strikeOut());
    }
    showPlace(*item);
    const int source = int(item->source);
    // A source missing from TypeOfIndex leaves the combo at -1.
    dateTypeBox()->setCurrentIndex(indexOfType(source));
    switchTypePanels();
    textBox()->setText(item->source == TemplateItem::Source::FixedText ? item->text : QString());
    imagePathBox()->setText(item->source == TemplateItem::Source::Picture ? item->text : QString());
    // Only copy items show their source's caption; every other item clears the choice.
    dataFromBox()->setCurrentIndex(item->source == TemplateItem::Source::Copy
                                       ? dataFromBox()->findText(captionOf(item->fieldCopy))
                                       : -1);
    barTextBox()->setChecked(item->barShowText);
    // With no barcode, or a stored name the combo lacks, findData gives -1, and max with 0 picks
    // the first row.
    barKindBox()->setCurrentIndex(
        std::max(0, barKindBox()->findData(item->barKind ? Barcode::storedName(*item->barKind) : QString())));
    rotateBox()->setCurrentIndex(std::max(0, rotateBox()->findData(item->rotate)));
    const bool address = AddressRegion::isAddress(item->settings());
    m_regionPanel->setVisible(address);
    if (address)
        regionBox()->setCurrentIndex(regionBox()->findData(m_canvas->model()->regionInBoxes(*item)));
    showBarFit(control);
}

void TemplateDesigner::showPlace(const TemplateItem& item) {
    // Shown only: the boxes tell nothing back to the items.
    const std::pair<QSpinBox*, int> boxes[] = {{itemWidthBox(), item.geometry.width()},
                                               {itemHeightBox(), item.geometry.height()},
                                               {itemLeftBox(), item.geometry.x()},
                                               {itemTopBox(), item.geometry.y()}};
    // Each box's signals are blocked, so following a drag fires no valueChanged back into the
    // design.
    for (const auto& [box, value] : boxes) {
        const QSignalBlocker quiet(box);
        box->setValue(value);
    }
    showMillimetres();
}

void TemplateDesigner::switchTypePanels() {
    // For example, row 2 gives type 3, which shows the text panel with the text box enabled and
    // the image box disabled. Row 4 gives type 2, which hides both. Type 4 shows the text and
    // image panels with only the image path enabled.
    const int type = dateTypeBox()->currentIndex() < 0 ? -1 : TypeOfIndex[dateTypeBox()->currentIndex()];
    sourcePanel()->setVisible(type == 1);
    textPanel()->setVisible(type == 3 || type == 4);
    imagePanel()->setVisible(type == 4);
    textBox()->setEnabled(type == 3);
    imagePathBox()->setEnabled(type == 4);
    // Entry, copy and number items may be drawn as a barcode.
    barPanel()->setVisible(qobject_cast<FieldEdit*>(m_currentItem.data()) &&
                           (type == 0 || type == 1 || type == 2));
}

// The check runs only for items drawn as a barcode. The item's surface size is turned into printer
// dots and the 20-digit sample is encoded.
void TemplateDesigner::showBarFit(QWidget* control) {
    barFitLabel()->clear();
    const TemplateItem* item = m_canvas ? m_canvas->view()->itemOf(control) : nullptr;
    const std::optional<Barcode::Kind> kind = item ? item->barKind : std::nullopt;
    if (!kind)
        return;
    // Measured with a 20-character number on a thermal printer's dots (203 per inch).
    const QString sample = QStringLiteral("12345678901234567890");
    const Barcode::Symbol symbol = Barcode::encode(*kind, sample);
    const double dots = 203 / 2.54 / SurfaceUnits::PixelsPerCm; // per surface pixel
    QSizeF room(item->geometry.width() * dots, item->geometry.height() * dots);
    if (item->barShowText && symbol.linear)
        room.setHeight(room.height() - QFontMetricsF(control->font()).height() * dots);
    // A module size above zero, with minimum {1, 1}, means the sample fits and no note is shown.
    if (Barcode::moduleSize(symbol, room, {1, 1}) > 0)
        return;
    // For example, a symbol 300 columns wide needs 300 × 25.4 / 203 = 37.5 mm, which rounds up to
    // 38. Linear codes name a width; others name a square side.
    const int neededMm = int(std::ceil(symbol.columns * 25.4 / 203.0));
    barFitLabel()->setText(QStringLiteral("放不下：20 位单号的条码至少要 %1 毫米%2")
                               .arg(neededMm)
                               .arg(symbol.linear ? QStringLiteral("宽") : QStringLiteral("见方")));
}

void TemplateDesigner::showMillimetres() {
    // Values are shown with one decimal, from the four position boxes rather than the item, so the
    // text matches what the boxes show.
    auto mm = [](int px) { return QString::number(SurfaceUnits::toMm(px), 'f', 1); };
    mmLabel()->setText(QStringLiteral("= %1 × %2 毫米，左 %3 上 %4 毫米")
                           .arg(mm(itemWidthBox()->value()), mm(itemHeightBox()->value()),
                                mm(itemLeftBox()->value()), mm(itemTopBox()->value())));
}

// The panel is written into the current item. It does nothing while applying is off or when the
// current widget has no item.
void TemplateDesigner::applyPanel() {
    QWidget* control = m_currentItem;
    TemplateItem* item = m_canvas && control ? m_canvas->view()->itemOf(control) : nullptr;
    if (!m_applyEnabled || !item)
        return;
    using Source = TemplateItem::Source;
    // The snapshot is pushed before any field is written, so undo returns to the item as it was.
    beforeChange();
    const int color = colorLabel()->property("tcolor").toInt();
    // The colour shown may be the group colour of a field, not the one it stores.
    if (color != EntrySurface::backgroundOf(control)) {
        item->color = color;
        EntrySurface::setBackground(control, color);
    }
    const Qt::Alignment align = alignRightButton()->isChecked()    ? Qt::AlignRight
                                : alignCenterButton()->isChecked() ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
    // A tick box never takes centre alignment; it keeps the alignment it had.
    if (item->kind != TemplateItem::Kind::TickBox || align != Qt::AlignHCenter)
        item->alignment = align;
    if (item->fillsField())
        item->tabOrder = tabOrderBox()->value();
    const int index = dateTypeBox()->currentIndex();
    const Source wasSource = item->source;
    if (index >= 0)
        item->source = Source(TypeOfIndex[index]);
    // Every apply resets autoTypeId to 0.
    item->autoTypeId = 0;
    // The text field is rebuilt from the box that fits the new source and cleared for any other
    // source. Switching a fixed-text item to entry loses its text.
    item->text = item->source == Source::FixedText ? textBox()->text()
                 : item->source == Source::Picture ? imagePathBox()->text()
                                                   : QString();
    const QString copyFrom =
        item->source == Source::Copy ? keyOfCaption(dataFromBox()->currentText()) : QString();
    // The warning shows only when the copy source has just changed to the item's own field, so
    // later applies of the same choice stay quiet.
    const bool ownField = !copyFrom.isEmpty() && copyFrom.compare(item->fieldName, Qt::CaseInsensitive) == 0;
    const bool sourceChanged = copyFrom.compare(item->fieldCopy, Qt::CaseInsensitive) != 0;
    item->fieldCopy = copyFrom;
    if (ownField && sourceChanged)
        showWarning(QStringLiteral("克隆项目“%1”的来源是它自己的字段，它不会显示任何内容。请另选来源。")
                        .arg(captionOf(item->fieldName)));
    // A new number item is a Code 128 barcode unless told otherwise.
    if (item->source == Source::Number && wasSource != Source::Number && !item->barKind &&
        barKindBox()->currentIndex() == 0) {
        const QSignalBlocker block(barKindBox());
        barKindBox()->setCurrentIndex(barKindBox()->findData(QStringLiteral("CODE128")));
        barTextBox()->setChecked(true);
    }
    item->barShowText = barTextBox()->isChecked();
    const bool textual =
        item->source == Source::Entry || item->source == Source::Copy || item->source == Source::Number;
    // Only entry, copy and number sources keep a barcode; any other source has it cleared.
    item->barKind = textual ? Barcode::kindOf(barKindBox()->currentData().toString()) : std::nullopt;
    item->rotate = rotateBox()->currentData().toInt();
    // Chosen only when it differs from what the item does now: a template that never chose
    // keeps following its boxes.
    if (const bool inBoxes = regionBox()->currentData().toBool();
        AddressRegion::isAddress(item->settings()) && inBoxes != m_canvas->model()->regionInBoxes(*item))
        item->regionInBoxes = inBoxes;
    // Items without their own font leave the font boxes unread.
    if (item->hasOwnFont()) {
        // Only what differs from what the item shows: a font it takes from the template's
        // defaults stays unstored, and its section gains no key it never had.
        if (const int color = fontColorLabel()->property("tcolor").toInt();
            color != EntrySurface::fontColorOf(control))
            item->font.color = color;
        if (const QString name = m_fontName->currentText().trimmed();
            !name.isEmpty() && name != EntrySurface::fontNameOf(control))
            item->font.name = name;
        if (const int size = itemFontSizeBox()->value(); size != control->font().pointSize())
            item->font.pointSize = size;
        // The four style flags are written each time, unlike colour, name and size.
        item->font.bold = boldButton()->isChecked();
        item->font.italic = italicButton()->isChecked();
        item->font.underline = underlineButton()->isChecked();
        item->font.strikeOut = strikeOutButton()->isChecked();
    }
    m_canvas->view()->refresh(item);
    showBarFit(control);
}

// All selected items change in one undo step. Pictures are skipped unless includePictures is set,
// and the handles are redrawn to match.
void TemplateDesigner::applyToSelection(const std::function<void(TemplateItem&)>& apply,
                                        bool includePictures) {
    if (!m_applyEnabled || !m_designer || !m_canvas)
        return;
    beforeChange();
    for (int i = 0; i < m_designer->selectionCount(); ++i) {
        TemplateItem* item = m_canvas->view()->itemOf(m_designer->selection(i));
        if (item && (includePictures || item->kind != TemplateItem::Kind::Picture)) {
            apply(*item);
            m_canvas->view()->refresh(item);
        }
    }
    m_designer->updateHandles(true);
}

// Fewer than two selected items leaves nothing to align. Any side other than left, top or right
// aligns bottoms.
void TemplateDesigner::alignSelection(const QString& side) {
    if (!m_designer || m_designer->selectionCount() < 2)
        return;
    QList<TemplateItem*> all;
    for (int i = 0; i < m_designer->selectionCount(); ++i)
        if (TemplateItem* item = m_canvas->view()->itemOf(m_designer->selection(i)))
            all << item;
    // For example, with A at x 10, width 50 (right edge 60) and B at x 70, width 20 (right edge
    // 90), "right" gives an edge of 90. A moves to x 40 and B stays at 70.
    int edge = side == QLatin1String("left") || side == QLatin1String("top") ? INT_MAX : INT_MIN;
    for (const TemplateItem* item : std::as_const(all)) {
        const QRect& r = item->geometry;
        if (side == QLatin1String("left"))
            edge = std::min(edge, r.x());
        else if (side == QLatin1String("top"))
            edge = std::min(edge, r.y());
        else if (side == QLatin1String("right"))
            edge = std::max(edge, r.x() + r.width());
        else
            edge = std::max(edge, r.y() + r.height());
    }
    // The edge is found before the snapshot, and the snapshot is pushed before any item moves.
    beforeChange();
    for (TemplateItem* item : std::as_const(all)) {
        QRect& r = item->geometry;
        if (side == QLatin1String("left"))
            r.moveLeft(edge);
        else if (side == QLatin1String("top"))
            r.moveTop(edge);
        else if (side == QLatin1String("right"))
            r.moveLeft(edge - r.width());
        else
            r.moveTop(edge - r.height());
        m_canvas->view()->refresh(item);
    }
    m_designer->updateHandles(true);
    // The position boxes show where the current item went.
    if (m_currentItem)
        loadPanel(m_currentItem);
}

void TemplateDesigner::chooseColor(bool font) {
    QWidget* current = m_currentItem;
    const TemplateItem* item = current ? m_canvas->view()->itemOf(current) : nullptr;
    if (!item)
        return;
    // The dialog starts at white unless a field item shows a colour. Cancelling gives an invalid
    // colour and changes nothing.
    QColor start = Qt::white;
    if (item->fillsField())
        start = StoredColor::toQColor(font ? EntrySurface::fontColorOf(current)
                                           : EntrySurface::backgroundOf(current));
    const QColor chosen = QColorDialog::getColor(start, this);
    if (!chosen.isValid())
        return;
    const int value = StoredColor::fromQColor(chosen);
    setLabelColor(font ? fontColorLabel() : colorLabel(), value);
    // The chosen colour goes to the whole selection. Font colour goes only to items with their own
    // font, and background only to field items.
    applyToSelection([this, font, value](TemplateItem& selected) {
        if (font) {
            if (selected.hasOwnFont())
                selected.font.color = value;
        } else if (selected.fillsField()) {
            selected.color = value;
            // The chosen colour is shown, even over a group's colour.
            EntrySurface::setBackground(m_canvas->view()->widgetOf(&selected), value);
        }
    });
}

// The two boxes are set and then applyPanel writes the panel to the current item. The font size is
// written only for items that have their own font.
void TemplateDesigner::applyBigMarker() {
    itemFontSizeBox()->setValue(24);
    itemHeightBox()->setValue(40);
    applyPanel();
}

// An empty or duplicate name stops the save before anything is written. The baseline is updated
// before accept, so the window no longer counts the design as changed.
void TemplateDesigner::saveTemplate() {
    if (!validateName())
        return;
    storeHeader();
    m_canvas->model()->saveToTemplate();
    m_canvas->view()->refreshNames();
    m_savedState = designState();
    showInfo(QStringLiteral("保存成功"));
    accept();
}

// Only the view's transform scales; canvas and item sizes stay in surface pixels.
void TemplateDesigner::setZoom(double factor) {
    m_zoom = factor;
    formView()->setTransform(QTransform::fromScale(factor, factor));
}

void TemplateDesigner::reloadTemplate() {
    // The view is scrolled to the top-left corner, then the same id is opened again, dropping
    // unsaved changes and the undo history.
    formView()->ensureVisible(QRectF(0, 0, 1, 1));
    openTemplate(m_templateId);
}

void TemplateDesigner::newBlankTemplate() {
    // Id -1 opens a new template, so validateName checks its name for duplicates.
    openTemplate(-1);
}

// The layout is read before the canvas is replaced.
void TemplateDesigner::openStock(const QString& name) {
    const StockLabels::Layout layout = StockLabels::layoutOf(name);
    openTemplate(-1);
    QString free = name;
    // The first free name is taken, ignoring case: "name", then "name(2)", "name(3)" and so on.
    for (int n = 2; m_templateNames.contains(free, Qt::CaseInsensitive); ++n)
        free = QStringLiteral("%1(%2)").arg(name).arg(n);
    templateNameBox()->setText(free);
    paperWidthBox()->setValue(layout.widthCm);
    paperHeightBox()->setValue(layout.heightCm);
    fontSizeBox()->setValue(10);
    m_canvas->model()->clearPicture();
    m_canvas->showPicture();
    // The header boxes and stock items come after openTemplate took its saved state, so closing
    // without saving asks first. The history is cleared after restore, so undo cannot remove the
    // stock layout.
    restore(layout.items);
    m_history.clear();
}

void TemplateDesigner::deleteTemplate() {
    // The question defaults to No. Deleting closes the window.
    if (!askYesNo(QStringLiteral("确定要删除当前模板吗？（提醒：删除后将不能恢复）"), Answer::No))
        return;
    m_canvas->model()->deleteTemplate();
    showInfo(QStringLiteral("删除成功"));
    accept();
}

void TemplateDesigner::exportTemplate() {
    // Only a saved template, with a positive id, can be exported.
    if (m_templateId <= 0) {
        showWarning(QStringLiteral("当前模板请先保存！"));
        return;
    }
    const QString file =
        Seam::current().saveFileName(QStringLiteral("导出模板"), QStringLiteral("模板文件(*.dat)|*.dat"),
                                     QString(), QStringLiteral("dat"));
    if (file.isEmpty())
        return;
    m_canvas->model()->exportTemplate(file);
    showInfo(QStringLiteral("导出成功"));
}

void TemplateDesigner::importTemplate() {
    const QString file =
        Seam::current().openFileName(QStringLiteral("导入模板"), QStringLiteral("模板文件 (*.dat)|*.dat"));
    if (file.isEmpty())
        return;
    // On a name clash the callback lets the user rename the imported template. Success is reported
    // only when the import returns true.
    if (m_canvas->model()->importTemplate(file, [this](QString& name) { return renameTemplate(name, this); }))
        showInfo(QStringLiteral("导入成功"));
}

void TemplateDesigner::addSelectedFields() {
    // The list's current row is mapped through the filter to its dataset row.
    const QModelIndex row = m_filter->mapToSource(m_fieldList->currentIndex());
    if (m_fields.recordCount() == 0 || !row.isValid())
        return;
    const std::optional<TemplateItem> item = NewItems::field(
        m_fields.valueAt(row.row(), m_fields.fieldIndex("type")).toString(),
        m_fields.valueAt(row.row(), m_fields.fieldIndex("FieldName")).toString(), *m_canvas->model());
    // When NewItems gives no item, nothing is added and no undo step is pushed.
    if (!item)
        return;
    beforeChange();
    QWidget* control = addItem(*item);
    // The new item becomes the only selection, and the show flags mark its field as used.
    m_designer->clearSelection();
    m_designer->addToSelection(control);
    m_designer->updateHandles(true);
    refreshShowFlags();
}

void TemplateDesigner::addText() {
    // The snapshot is pushed before adding, so one undo removes the text item. It is not selected.
    beforeChange();
    addItem(NewItems::text(*m_canvas->model()));
}

void TemplateDesigner::addPicture() {
    beforeChange();
    addItem(NewItems::picture());
}

QWidget* TemplateDesigner::addItem(TemplateItem item) {
    item.geometry.moveTopLeft(newItemPlace(item.geometry.size()));
    // The model keeps the item and returns the stored one, and the widget is built for that stored
    // item.
    TemplateItem* added = m_canvas->model()->addItem(item);
    QWidget* control = m_canvas->view()->addWidget(added);
    m_designer->design(control);
    return control;
}

void TemplateDesigner::deleteSelectedItems() {
    // Every selected item goes, in one undo step; without a selection, the current one.
    QList<TemplateItem*> items;
    for (int i = 0; i < m_designer->selectionCount(); ++i)
        if (TemplateItem* item = m_canvas->view()->itemOf(m_designer->selection(i)))
            items << item;
    if (items.isEmpty() && m_currentItem)
        if (TemplateItem* item = m_canvas->view()->itemOf(m_currentItem))
            items << item;
    if (items.isEmpty())
        return;
    beforeChange();
    // The current item is cleared and the selection emptied before the widgets go.
    m_currentItem = nullptr;
    m_designer->clearSelection();
    for (const TemplateItem* item : std::as_const(items)) {
        // Each widget is removed before its model item.
        m_canvas->view()->removeWidget(item);
        m_canvas->model()->removeItem(item);
    }
    refreshShowFlags();
}

void TemplateDesigner::chooseBackground(const QString& path) {
    // The template name must pass before the picture changes.
    if (!validateName())
        return;
    const QString file =
        path.isEmpty() ? Seam::current().openFileName(QStringLiteral("背景图"), FormPicture::openFilter())
                       : path;
    if (file.isEmpty())
        return;
    // A file the model refuses throws AppError with its file name and leaves the shown picture as
    // it was.
    if (!m_canvas->model()->setPictureData(FormPicture::fromFile(file)))
        throw AppError(QStringLiteral("%1 无法载入").arg(QFileInfo(file).fileName()));
    m_canvas->showPicture();
    showInfo(QStringLiteral("已载入"));
}

void TemplateDesigner::clearBackground() {
    if (!validateName())
        return;
    m_canvas->model()->clearPicture();
    m_canvas->showPicture();
    showInfo(QStringLiteral("已清空"));
}

// Only item settings are kept, so undo and redo never touch the header boxes or the picture.
DesignHistory::Snapshot TemplateDesigner::snapshot() const {
    return m_canvas->model()->itemSettings();
}

void TemplateDesigner::beforeChange() {
    // Every keystroke or arrow step in a panel box changes the items; the whole edit of one
    // box (until it is left or Enter) is one undo step.
    QWidget* box = nullptr;
    // The focused widget and its parents are walked up to find a watched box, since a spin box's
    // inner line edit is what holds focus.
    for (QWidget* w = QApplication::focusWidget(); w && !box; w = w->parentWidget())
        if (m_panelBoxes.contains(w))
            box = w;
    // Another change while the same box is being edited adds no snapshot. Canvas changes, with no
    // box focused, push one each.
    if (box && box == m_editing)
        return;
    m_history.push(snapshot());
    m_editing = box;
}

namespace {
// The panel's boxes change the design as they are typed in: Ctrl+Z and Ctrl+Y there undo
// and redo the design (the window's commands), not the box's own text.
class DesignUndoKeys : public QObject {
public:
    using QObject::QObject;
    // Only ShortcutOverride is taken. Returning true keeps the box from accepting Undo, Redo or
    // Ctrl+Y as its own edit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Left unaccepted, the key goes on to the window's shortcuts.
        return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
               key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
    }
};
} // namespace

// The box is listed so beforeChange counts its edit as one step. One filter object, made on first
// use and owned by the window, serves every box.
void TemplateDesigner::watchEdit(QWidget* box) {
    m_panelBoxes.append(box);
    // A spin box answers the key for its line edit itself, without passing it on: both
    // are watched.
    if (!m_undoKeys)
        m_undoKeys = new DesignUndoKeys(this);
    box->installEventFilter(m_undoKeys);
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(m_undoKeys);
    else if (auto* typed = box->findChild<QLineEdit*>())
        typed->installEventFilter(m_undoKeys);
    // The edit ends only for the box that started it, so a box left after another has begun does
    // not clear m_editing.
    auto finished = [this, box] {
        if (m_editing == box)
            m_editing = nullptr;
    };
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        connect(spin, &QAbstractSpinBox::editingFinished, this, finished);
    else if (auto* line = qobject_cast<QLineEdit*>(box))
        connect(line, &QLineEdit::editingFinished, this, finished);
    else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, finished);
}

void TemplateDesigner::resizeCanvas() {
    // The canvas is not resized before a template is open, or while applying is off.
    if (!m_canvas || !m_applyEnabled)
        return;
    const QSize size(WaybillTemplate::cmToPixels(paperWidthBox()->value()),
                     WaybillTemplate::cmToPixels(paperHeightBox()->value()));
    // Form panel, picture, grid, canvas and scene rect all take the same pixel size as the paper
    // boxes.
    m_canvas->formPanel()->resize(size);
    m_canvas->formPicture()->setGeometry(m_canvas->formPanel()->rect());
    if (auto* grid = m_canvas->formPanel()->findChild<MmGrid*>(QString(), Qt::FindDirectChildrenOnly))
        grid->setGeometry(m_canvas->formPanel()->rect());
    m_canvas->resize(size);
    m_scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
}

QPoint TemplateDesigner::newItemPlace(const QSize& size) {
    // The part of the canvas the view shows, in canvas pixels.
    const QRectF shown = formView()
                             ->mapToScene(formView()->viewport()->rect())
                             .boundingRect()
                             .intersected(m_scene->sceneRect());
    // For example, a view centre of (200,150) and an item of 100×40 give (150,130). A second add
    // with the view unmoved goes to (166,146).
    const QPoint centre = shown.center().toPoint() - QPoint(size.width() / 2, size.height() / 2);
    // Scrolling or zooming moves the centre and starts the count again at 0.
    m_newInRow = centre == m_lastNewCentre ? m_newInRow + 1 : 0;
    m_lastNewCentre = centre;
    QPoint at = centre + QPoint(16, 16) * m_newInRow;
    const QSize room = m_canvas->formPanel()->size() - size;
    // The place is kept inside the form panel. An item larger than the panel goes to 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, room.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, room.height())));
    return at;
}

void TemplateDesigner::restore(const DesignHistory::Snapshot& items) {
    // The selection and current item are cleared first because the rebuild replaces every widget
    // they point to.
    m_designer->clearSelection();
    m_currentItem = nullptr;
    m_canvas->model()->setItems(items);
    m_canvas->view()->rebuildItems();
    // Every rebuilt widget is put in design state so it can be selected and dragged again.
    for (QWidget* control : m_canvas->view()->widgets())
        m_designer->design(control);
    refreshShowFlags();
}

void TemplateDesigner::undo() {
    // The next keystroke in a box is a new step, whichever box has the focus.
    m_editing = nullptr;
    if (m_history.canUndo())
        restore(m_history.undo(snapshot()));
}

void TemplateDesigner::redo() {
    // As with undo, the redo hands over the current items so undo can bring them back.
    m_editing = nullptr;
    if (m_history.canRedo())
        restore(m_history.redo(snapshot()));
}
