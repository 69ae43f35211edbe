#pragma once

#include "ItemNames.h"
#include "ItemSettings.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class MemDataSet;
class QWidget;
class TemplateItem;

// One waybill template: a row of table Model in memory, with its items.
class WaybillTemplate {
public:
    // Loads the row with that ID; no row gives a 20 x 15 cm template with font size 12.
    // -1: a template being created (the starter layout applies), 0: no template.
    WaybillTemplate(int id, QSqlDatabase db);
    ~WaybillTemplate();
    WaybillTemplate(const WaybillTemplate&) = delete;
    WaybillTemplate& operator=(const WaybillTemplate&) = delete;

    // The waybill picture, decoded, and its JPEG bytes exactly as loaded.
    QImage picture;
    QByteArray pictureData;
    QList<TemplateItem*> items;           // owned
    QList<QPointer<QObject>> pickButtons; // owned: the ">>" buttons of the entry surface
    double pageHeightCm = 15.0;
    double pageWidthCm = 20.0;
    QString templateName;
    MemDataSet* dataSet = nullptr; // the open waybill; not owned
    int templateId = 0;
    QSqlDatabase connection;
    QStringList usedKeys;
    QWidget* surfaceOwner = nullptr; // not owned
    QWidget* surface = nullptr;      // not owned
    quint16 fontSize = 12;
    QString templateDesc;
    int offsetLeftMm = 0;
    int offsetTopMm = 0;
    ItemNames nameMan;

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

    // Writes the whole row with these items as its settings text, in one transaction;
    // the first save of a new template adds the row.
    void saveToTemplate(const QList<ItemSettings>& settings);
    void savePicture();
    void deleteTemplate();

    // The row as last saved, to an exchange file.
    void exportTemplate(const QString& fileName) const;
    // A new row from an exchange file; while the name is taken, `rename` is asked for
    // another (false: the user gave up, nothing added). Throws AppError for a file that is
    // not a sound template (nothing added). A wanted name replaces the file's.
    bool importTemplate(const QString& fileName, const std::function<bool(QString& name)>& rename,
                        const QString& wantedName = {});

    // The items of the stored settings, without controls: a template printed without a window.
    void loadItems();
    TemplateItem* findItem(const QObject* control) const;
    void refreshUsedKeys();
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
    static int cmToPixels(double cm);
    // The paper as printed: the stored size to a tenth of a millimetre.
    static double paperMm(double cm);
    static int pixelsToMm(int px);

private:
    void writeRow();

    int m_rowId = 0;
    QString m_settings; // null: never saved
};
