/*
 * Holds one waybill template in memory. The constructor reads the Model row through TemplateRow,
 * decodes its settings text and picture, and builds owned TemplateItem objects from the parsed
 * sections. Edits go through addItem, removeItem and setItems. saveToTemplate renames every
 * section, merges the items' settings into the stored text, and writes the row and picture in one
 * transaction. importTemplate checks a TemplatePacket exchange file's picture, sizes, offsets,
 * font size and geometry before inserting a row, and exportTemplate writes the saved row back out.
 * Static helpers validate paper size, offsets and font size, and convert between centimetres,
 * millimetres and surface pixels.
 */
#include "WaybillTemplate.h"

#include "AddressRegion.h"
#include "AppError.h"
#include "AppPaths.h"
#include "Database.h"
#include "DbTransaction.h"
#include "ItemSettingsText.h"
#include "MemDataSet.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "SurfaceUnits.h"
#include "TableInserter.h"
#include "TemplateItem.h"
#include "TemplatePacket.h"
#include "TemplateRow.h"
#include "TextEncoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

WaybillTemplate::WaybillTemplate(int id, QSqlDatabase db) : templateId(id), connection(std::move(db)) {
    // The settings text is read as bytes: rows brought over from the Windows program may
    // hold it in GBK.
    const std::optional<TemplateRow::Values> row = TemplateRow::read(connection, templateId);
    // With no stored row, the fields keep their declared defaults and m_rowId stays 0, so hasRow()
    // is false and the first saveToTemplate inserts. The items come from settingsText(), which is
    // the starter layout when templateId is negative.
    if (!row) {
        loadItems();
        return;
    }
    // After the first save of a new template, m_rowId holds the inserted ID while templateId keeps
    // the value passed in.
    m_rowId = templateId;
    templateName = row->name;
    templateDesc = row->desc;
    pageWidthCm = row->widthCm;
    pageHeightCm = row->heightCm;
    offsetLeftMm = row->leftMm;
    offsetTopMm = row->topMm;
    fontSize = quint16(row->fontSize);
    // A picture Qt cannot decode leaves picture and pictureData empty, because setPictureData
    // changes nothing on failure.
    if (!row->picture.isNull())
        setPictureData(row->picture.toByteArray());
    // A null settings column leaves m_settings null, which settingsText and saveToTemplate treat
    // as never saved.
    if (!row->settings.isNull())
        m_settings = TextEncoding::decodeLegacy(row->settings.toByteArray());
    carrier = ItemSettingsText::templateValue(m_settings, Carrier);
    loadItems();
}

WaybillTemplate::~WaybillTemplate() {
    qDeleteAll(m_items);
}

// Stored text wins whenever it is not null, even when empty. Only a template being created
// (negative ID) falls back to the starter file, and an unreadable starter gives an empty layout.
QString WaybillTemplate::settingsText() const {
    if (!m_settings.isNull() || templateId >= 0)
        return m_settings;
    QFile starter(AppPaths::filePath(QStringLiteral("DefaultSet.ini")));
    if (!starter.open(QIODevice::ReadOnly))
        return {};
    return TextEncoding::decodeLegacy(starter.readAll());
}

QList<ItemSettings> WaybillTemplate::readItemSettings() const {
    return ItemSettingsText::parse(settingsText());
}

bool WaybillTemplate::setPictureData(const QByteArray& bytes) {
    // JPEG as the Windows program stores it, or any other picture Qt reads (templates
    // imported from elsewhere); the bytes are kept as they came.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QImage image;
    // Decoding comes first so that a failed read leaves both picture and pictureData untouched. On
    // success the original bytes, not a re-encoding of the image, are what savePicture writes.
    if (!reader.read(&image))
        return false;
    picture = image;
    pictureData = bytes;
    return true;
}

void WaybillTemplate::clearPicture() {
    picture = QImage();
    pictureData.clear();
}

void WaybillTemplate::saveToTemplate() {
    // This throws before anything is renamed or written, so a bad paper size leaves both the items
    // and the row unchanged.
    checkPaperSize(pageWidthCm, pageHeightCm);
    // The sections the items were read from, before they are named anew.
    QStringList readAs;
    // This has to be collected before nameItems, which overwrites each section. readAs has one
    // entry per item, in the same order as itemSettings().
    for (const TemplateItem* item : std::as_const(m_items))
        readAs << item->section;
    nameItems();
    // Each item's source is set to the data type the settings text stores for its kind before its
    // settings are read back.
    for (TemplateItem* item : std::as_const(m_items))
        item->source = TemplateItem::Source(
            ItemSettingsText::storedDataType(TemplateItem::letterOf(item->kind), int(item->source)));
    const QList<ItemSettings> settings = itemSettings();
    // Settings that say what the stored text says leave that text as it was: another
    // program may order or space its keys differently, or keep sections this one skips.
    // Changed, each section keeps what its item did not change, and gains no key it never
    // had (another program reads a key written empty as a value).
    const QString written = ItemSettingsText::write(settings);
    if (m_settings.isNull()) {
        m_settings = written;
    } else if (written != ItemSettingsText::write(ItemSettingsText::parse(m_settings))) {
        QList<std::pair<QString, ItemSettings>> items;
        for (qsizetype i = 0; i < settings.size(); ++i)
            items.append({readAs.value(i), settings[i]});
        m_settings = ItemSettingsText::merge(m_settings, items);
    }
    // The carrier is applied after any merge, trimmed, so it always reflects the current field.
    m_settings = ItemSettingsText::withTemplateValue(m_settings, Carrier, carrier.trimmed());
    // commit is reached only when both writeRow and savePicture return.
    DbTransaction tx(connection);
    writeRow();
    savePicture();
    tx.commit();
}

void WaybillTemplate::writeRow() {
    TemplateRow::Values values;
    values.name = templateName;
    values.desc = templateDesc;
    values.widthCm = pageWidthCm;
    values.heightCm = pageHeightCm;
    values.leftMm = offsetLeftMm;
    values.topMm = offsetTopMm;
    values.fontSize = fontSize;
    // The inserted ID is kept in m_rowId so that savePicture, called next, finds the row and later
    // saves update it.
    if (hasRow())
        TemplateRow::update(connection, m_rowId, values, m_settings);
    else
        m_rowId = TemplateRow::insert(connection, values, m_settings);
}

void WaybillTemplate::savePicture() {
    if (!hasRow())
        return;
    // An empty pictureData is written as a null QByteArray value, which clears the stored picture
    // instead of storing zero bytes.
    TemplateRow::setPicture(connection, m_rowId,
                            pictureData.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                  : QVariant(pictureData));
}

void WaybillTemplate::deleteTemplate() {
    // Only a positive templateId deletes anything. -1 (being created) and 0 delete nothing.
    if (templateId > 0)
        TemplateRow::remove(connection, templateId);
}

void WaybillTemplate::exportTemplate(const QString& fileName) const {
    // The packet is read back from the database by m_rowId, so edits not yet saved are not
    // exported.
    TemplatePacket::fromTemplateRow(m_rowId).save(fileName);
}

bool WaybillTemplate::importTemplate(const QString& fileName,
                                     const std::function<bool(QString& name)>& rename,
                                     const QString& wantedName) {
    // Every check below runs before rename is asked and before any insert, so a rejected file adds
    // nothing.
    const TemplatePacket packet = TemplatePacket::load(fileName);
    if (!packet.hasRow)
        throw AppError(QStringLiteral("模板文件中没有模板，未导入"));
    const QVariant packedPicture = packet.value(QStringLiteral("MDIMG"));
    if (!packedPicture.isNull() && !packedPicture.toByteArray().isEmpty() &&
        QImage::fromData(packedPicture.toByteArray()).isNull())
        throw AppError(QStringLiteral("模板文件中的图片已损坏，未导入"));
    bool widthOk = false;
    bool heightOk = false;
    const double width = packet.value(QStringLiteral("MDWidth")).toDouble(&widthOk);
    const double height = packet.value(QStringLiteral("MDHeight")).toDouble(&heightOk);
    // A missing or unparsable width or height becomes NaN, which paperSizeProblem rejects as not
    // finite. For example, MDWidth "abc" gives widthOk false, then NaN, then the paper-size
    // message.
    if (const QString problem = paperSizeProblem(widthOk ? width : qQNaN(), heightOk ? height : qQNaN());
        !problem.isEmpty())
        throw AppError(QStringLiteral("模板文件中的%1未导入。").arg(problem));
    QString name = wantedName.isEmpty() ? packet.value(QStringLiteral("MDName")).toString() : wantedName;
    if (name.trimmed().isEmpty())
        throw AppError(QStringLiteral("模板文件中没有模板名称（MDName），未导入"));
    // A packet without a font size takes the default one.
    const QVariant packedFontSize = packet.value(QStringLiteral("FontSize"));
    // Missing offsets convert to 0, which is in range. The two messages are joined so that a
    // single error can report both the offset and the font-size problem.
    if (const QString problem = offsetProblem(packet.value(QStringLiteral("MDLeftNum")).toDouble(),
                                              packet.value(QStringLiteral("MDTopNum")).toDouble()) +
                                fontSizeProblem(packedFontSize.isNull() ? 12.0 : packedFontSize.toDouble());
        !problem.isEmpty())
        throw AppError(QStringLiteral("模板文件中的%1未导入。").arg(problem));
    if (const QString problem =
            ItemSettingsText::geometryProblem(packet.value(QStringLiteral("MDSET")).toString());
        !problem.isEmpty())
        throw AppError(QStringLiteral("模板文件中的%1，未导入").arg(problem));
    auto taken = [this](const QString& n) { return TemplateRow::nameTaken(connection, n); };
    // A blank name is no name: asked again, as a name already taken is.
    while (taken(name) || name.trimmed().isEmpty())
        if (!rename || !rename(name))
            return false;
    QStringList columns;
    QVariantList values;
    const QStringList known = Schema::columnNames(QStringLiteral("Model"));
    // Only columns that Model knows are copied, compared ignoring case. ID is dropped so the new
    // row gets its own. For example, ID, MDName, Foo, MDWidth becomes MDName (the chosen name) and
    // MDWidth.
    for (int i = 0; i < packet.columns.size(); ++i) {
        const QString& c = packet.columns[i].name;
        if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
            !known.contains(c, Qt::CaseInsensitive))
            continue;
        columns << c;
        values << (c.compare(QLatin1String("MDName"), Qt::CaseInsensitive) == 0 ? QVariant(name)
                                                                                : packet.row.value(i));
    }
    // A packet without an MDName column still gets the chosen name.
    if (!columns.contains(QStringLiteral("MDName"), Qt::CaseInsensitive)) {
        columns << QStringLiteral("MDName");
        values << name;
    }
    DbTransaction tx(connection);
    TableInserter(connection, QStringLiteral("Model"), columns).insert(values);
    tx.commit();
    return true;
}

void WaybillTemplate::loadItems() {
    setItems(readItemSettings());
}

QList<ItemSettings> WaybillTemplate::itemSettings() const {
    QList<ItemSettings> sections;
    for (const TemplateItem* item : m_items)
        sections.append(item->settings());
    return sections;
}

void WaybillTemplate::setItems(const QList<ItemSettings>& sections) {
    // The old items are deleted first because m_items owns them. Sections that fromSettings
    // rejects are dropped silently.
    qDeleteAll(m_items);
    m_items.clear();
    // Fields keep their sections' names; fixed texts and pictures are numbered in order.
    ItemNames names;
    for (const ItemSettings& s : sections)
        if (std::optional<TemplateItem> item = TemplateItem::fromSettings(s)) {
            if (!item->fillsField())
                item->section = names.newName(baseNameOf(*item));
            // Field items keep the section name they were parsed from. Only fixed texts and
            // pictures are renamed here.
            m_items.append(new TemplateItem(*item));
        }
}

TemplateItem* WaybillTemplate::addItem(const TemplateItem& item) {
    auto* added = new TemplateItem(item);
    // Numbered after the highest of its kind, so no name is taken twice.
    ItemNames names;
    // Every existing section is taken first, so newName cannot hand out a name already in use.
    for (const TemplateItem* other : std::as_const(m_items))
        names.take(other->section);
    added->section = names.newName(baseNameOf(item));
    m_items.append(added);
    return added;
}

void WaybillTemplate::removeItem(const TemplateItem* item) {
    const qsizetype at = m_items.indexOf(item);
    if (at >= 0)
        delete m_items.takeAt(at);
}

QString WaybillTemplate::baseNameOf(const TemplateItem& item) {
    if (item.fillsField())
        return item.fieldName;
    return item.kind == TemplateItem::Kind::Text ? QStringLiteral("Label") : QStringLiteral("Image");
}

void WaybillTemplate::nameItems() {
    // Saved sections are numbered per field in item order.
    ItemNames names;
    for (TemplateItem* item : std::as_const(m_items))
        item->section = names.newName(baseNameOf(*item));
}

QStringList WaybillTemplate::usedKeys() const {
    QStringList keys;
    for (const TemplateItem* item : m_items)
        if (item->fillsField() && !keys.contains(item->fieldName, Qt::CaseInsensitive))
            keys.append(item->fieldName);
    return keys;
}

namespace {

QString storedSettings(const TemplateRow::Values& row) {
    // This decodes the same way the constructor does. A null column gives a null string.
    return row.settings.isNull() ? QString() : TextEncoding::decodeLegacy(row.settings.toByteArray());
}

} // namespace

// This reads the carrier straight from the database without building a template or its items.
QString WaybillTemplate::carrierOf(QSqlDatabase db, int id) {
    const std::optional<TemplateRow::Values> row = TemplateRow::read(db, id);
    return row ? ItemSettingsText::templateValue(storedSettings(*row), Carrier) : QString();
}

void WaybillTemplate::storeCarrier(QSqlDatabase db, int id, const QString& carrier) {
    const std::optional<TemplateRow::Values> row = TemplateRow::read(db, id);
    // A missing row is left alone and nothing is written.
    if (!row)
        return;
    // Only the carrier changes: the items, their names and the rest stay as stored.
    TemplateRow::setSettings(
        db, id, ItemSettingsText::withTemplateValue(storedSettings(*row), Carrier, carrier.trimmed()));
}

bool WaybillTemplate::regionInBoxes(const TemplateItem& address) const {
    const ItemSettings settings = address.settings();
    // The address item's block is judged against the current settings of all the template's items.
    return AddressRegion::inBoxes(settings,
                                  AddressRegion::boxes(itemSettings(), AddressRegion::blockOf(settings)));
}

QString WaybillTemplate::offsetProblem(double offsetLeftMm, double offsetTopMm) {
    // std::isfinite rejects NaN and infinities, and the bounds are inclusive. For example, 300
    // passes and 301 gives the message.
    auto within = [](double v) { return std::isfinite(v) && v >= -MaxOffsetMm && v <= MaxOffsetMm; };
    if (within(offsetLeftMm) && within(offsetTopMm))
        return {};
    return QStringLiteral("整体位移 右 %1 毫米、下 %2 毫米 不可用：都必须在 -%3 到 %3 毫米之间。")
        .arg(offsetLeftMm)
        .arg(offsetTopMm)
        .arg(MaxOffsetMm);
}

QString WaybillTemplate::fontSizeProblem(double fontSize) {
    if (std::isfinite(fontSize) && fontSize >= 1 && fontSize <= 200)
        return {};
    return QStringLiteral("默认字号 %1 不可用：必须在 1 到 200 之间。").arg(fontSize);
}

// The bounds are inclusive. For example, 0.5 × 15 cm fails on the width, and 100 × 1 cm passes.
QString WaybillTemplate::paperSizeProblem(double widthCm, double heightCm) {
    auto usable = [](double cm) { return std::isfinite(cm) && cm >= 1.0 && cm <= 100.0; };
    if (usable(widthCm) && usable(heightCm))
        return {};
    return QStringLiteral("纸张尺寸 宽 %1 厘米 × 高 %2 厘米 不可用：宽和高都必须在 1 到 100 厘米之间。")
        .arg(widthCm)
        .arg(heightCm);
}

void WaybillTemplate::checkPrintable() const {
    // A paper-size problem throws first, so the offset is checked only for usable paper.
    checkPaperSize(pageWidthCm, pageHeightCm);
    if (const QString problem = offsetProblem(offsetLeftMm, offsetTopMm); !problem.isEmpty())
        throw AppError(problem);
}

void WaybillTemplate::checkPaperSize(double widthCm, double heightCm) {
    if (const QString problem = paperSizeProblem(widthCm, heightCm); !problem.isEmpty())
        throw AppError(problem);
}

int WaybillTemplate::cmToPixels(double cm) {
    // A stored size out of range still gives a surface (the print refuses it with a message).
    if (!std::isfinite(cm) || cm <= 0)
        return 0;
    // The size is capped at 1000 cm before scaling. NaN, zero or negative sizes give 0 pixels.
    return int(std::floor(std::min(cm, 1000.0) * SurfaceUnits::PixelsPerCm));
}

double WaybillTemplate::paperMm(double cm) {
    // Multiplying by 100 before rounding keeps one decimal of millimetres. For example, 20.123 cm
    // gives 2012.3, which rounds to 2012, which gives 201.2 mm.
    return std::round(cm * 100.0) / 10.0;
}

int WaybillTemplate::pixelsToMm(int px) {
    // The result is floored, so a partial millimetre is dropped.
    return int(std::floor(SurfaceUnits::toMm(px)));
}

QStringList WaybillTemplate::unknownFields() const {
    QStringList unknown;
    // Without an open waybill, nothing is reported. A field used by several items is listed once
    // per item.
    if (!dataSet)
        return unknown;
    for (const TemplateItem* item : m_items)
        if (item->fillsField() && !dataSet->hasField(item->fieldName))
            unknown << item->fieldName;
    return unknown;
}

QString WaybillTemplate::unknownFieldsMessage() const {
    const QStringList unknown = unknownFields();
    if (unknown.isEmpty())
        return {};
    return QStringLiteral(
               "模板中的字段 %1 不是快递单的字段，这些项目不能填写。请在模板设计中删除或更正它们。")
        .arg(unknown.join(QStringLiteral("、")));
}
