#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>

#include <optional>

// One row of table Model, the stored template: read, written, its picture, its removal.
namespace TemplateRow {

struct Values {
    QString name;
    QString desc;
    double widthCm = 0;
    double heightCm = 0;
    int leftMm = 0;
    int topMm = 0;
    int fontSize = 0;
    QVariant picture;  // MDIMG as stored
    QVariant settings; // MDSET as stored bytes (rows from the Windows program may be GBK)
};
std::optional<Values> read(QSqlDatabase db, int id);
// The header columns and the settings text (MDSET) written over the row, or a new row;
// answers the row's ID.
void update(QSqlDatabase db, int id, const Values& v, const QString& settings);
int insert(QSqlDatabase db, const Values& v, const QString& settings);
// The settings text alone written over the row's.
void setSettings(QSqlDatabase db, int id, const QString& settings);
// Null clears the picture.
void setPicture(QSqlDatabase db, int id, const QVariant& picture);
void remove(QSqlDatabase db, int id);
// Whether a template of that name exists, letter case ignored.
bool nameTaken(QSqlDatabase db, const QString& name);
// Every column of the row as stored; nothing when there is no such row.
std::optional<QSqlRecord> record(QSqlDatabase db, int id);

} // namespace TemplateRow
