#pragma once

#include "ItemNames.h"
#include "ItemSettings.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class MemDataSet;
class TemplateItem;

// One waybill template: a row of table Model in memory, with its items.
class WaybillTemplate {
public:
    // Loads the row with that ID and its items; no row gives a 20 x 15 cm template with
    // font size 12. -1: a template being created (the starter layout applies), 0: no template.
    WaybillTemplate(int id, QSqlDatabase db);
    ~WaybillTemplate();
    WaybillTemplate(const WaybillTemplate&) = delete;
    WaybillTemplate& operator=(const WaybillTemplate&) = delete;

    // The waybill picture, decoded, and its JPEG bytes exactly as loaded.
    QImage picture;
    QByteArray pictureData;
    double pageHeightCm = 15.0;
    double pageWidthCm = 20.0;
    QString templateName;
    MemDataSet* dataSet = nullptr; // the open waybill; not owned
    int templateId = 0;
    QSqlDatabase connection;
    quint16 fontSize = 12;
    QString templateDesc;
    int offsetLeftMm = 0;
    int offsetTopMm = 0;
    // The courier company the template's waybills go with, as the marketplaces name it on
    // a shipping list ("顺丰速运"); empty: not told.
    QString carrier;

    // Whether the row exists (a new template has one after its first save).
    bool hasRow() const { return m_rowId > 0; }
    int rowId() const { return m_rowId; }
    // The stored settings text; for a template without one, the starter layout
    // "DefaultSet.ini" when being created (TemplateId < 0), else empty.
    QString settingsText() const;
    QList<ItemSettings> readItemSettings() const;

    // Takes JPEG bytes as the picture; false (and no change) when they are not a JPEG.
    bool setPictureData(const QByteArray& bytes);
    void clearPicture();

    // Writes the whole row with the items as its settings text, in one transaction; the
    // first save of a new template adds the row.
    void saveToTemplate();
    // The carrier of a stored template (empty: none told, or no such template), and the
    // carrier set, the rest of the template as it was.
    static QString carrierOf(QSqlDatabase db, int id);
    static void storeCarrier(QSqlDatabase db, int id, const QString& carrier);
    void savePicture();
    void deleteTemplate();

    // The row as last saved, to an exchange file.
    void exportTemplate(const QString& fileName) const;
    // A new row from an exchange file; while the name is taken, `rename` is asked for
    // another (false: the user gave up, nothing added). Throws AppError for a file that is
    // not a sound template (nothing added). A wanted name replaces the file's.
    bool importTemplate(const QString& fileName, const std::function<bool(QString& name)>& rename,
                        const QString& wantedName = {});

    const QList<TemplateItem*>& items() const { return m_items; }
    // The items as the sections they are saved as.
    QList<ItemSettings> itemSettings() const;
    // Replaces the items with those these sections describe.
    void setItems(const QList<ItemSettings>& sections);
    // Appends a copy of the item under a name of its own ("S02_R_Man" beside "S01_R_Man");
    // the answer is the template's item. Saving names all items anew, in order.
    TemplateItem* addItem(const TemplateItem& item);
    void removeItem(const TemplateItem* item);
    // The fields the entry fields and tick boxes fill in, each once.
    QStringList usedKeys() const;
    // Whether an address item prints its block's region in the block's 省/市/区 boxes: as
    // chosen for it, else as the template's other items say (AddressRegion).
    bool regionInBoxes(const TemplateItem& address) const;
    // The keys of entry fields and tick boxes that are no field of the waybill (DataSet):
    // nothing can be filled in or printed there.
    QStringList unknownFields() const;
    // The warning for them; empty when there are none.
    QString unknownFieldsMessage() const;

    // Paper outside 1-100 cm (or not a number) gives no usable page: the message saying
    // so, else empty.
    static QString paperSizeProblem(double widthCm, double heightCm);
    // Offsets beyond what the designer offers, or a default font size no text can be
    // printed in: the message; else empty.
    static constexpr int MaxOffsetMm = 300;
    static QString offsetProblem(double offsetLeftMm, double offsetTopMm);
    static QString fontSizeProblem(double fontSize);
    // Throws AppError with that message.
    static void checkPaperSize(double widthCm, double heightCm);
    // Throws AppError when the template cannot be printed as stored (its paper size, or
    // an offset that shifts every value off the paper).
    void checkPrintable() const;
    static int cmToPixels(double cm);
    // The paper as printed: the stored size to a tenth of a millimetre.
    static double paperMm(double cm);
    static int pixelsToMm(int px);

private:
    void writeRow();
    void loadItems();
    void nameItems();
    static QString baseNameOf(const TemplateItem& item);

    QList<TemplateItem*> m_items; // owned

    int m_rowId = 0;
    QString m_settings; // null: never saved
    static inline const QString Carrier = QStringLiteral("Carrier");
};
