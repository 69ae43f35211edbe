/*
 * Reads and writes rows of Model on a connection the caller passes, always through Database::run
 * with bound values. Values serves both sides: read fills all of it, taking MDSET as raw bytes
 * through SqlDialect::textBytes. update and insert take the settings as separate text and write
 * the header columns in the order columns() gives. The picture is written only by setPicture.
 */
#include "TemplateRow.h"

#include "Database.h"
#include "SqlDialect.h"

#include <QSqlQuery>

namespace TemplateRow {

// The select list follows the field order of Values, and its last entry is the textBytes
// expression for MDSET. A missing row answers nullopt.
std::optional<Values> read(QSqlDatabase db, int id) {
    QSqlQuery q = Database::run(
        db,
        QStringLiteral(
            "select MDName, MDDesc, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDIMG, %1 from "
            "Model where ID=?")
            .arg(SqlDialect::textBytes(db, QStringLiteral("MDSET"))),
        {id});
    if (!q.next())
        return std::nullopt;
    return Values{q.value(0).toString(),
                  q.value(1).toString(),
                  q.value(2).toDouble(),
                  q.value(3).toDouble(),
                  q.value(4).toInt(),
                  q.value(5).toInt(),
                  q.value(6).toInt(),
                  q.value(7),
                  q.value(8)};
}

namespace {
// The order must match the placeholders of both update and insert, with MDSET first and MDTopNum
// last. update then appends the ID as the ninth value.
QVariantList columns(const Values& v, const QString& settings) {
    return {settings, v.widthCm, v.heightCm, v.name, v.fontSize, v.desc, v.leftMm, v.topMm};
}
} // namespace

void update(QSqlDatabase db, int id, const Values& v, const QString& settings) {
    Database::run(
        db,
        QStringLiteral("update Model set MDSET=?, MDWidth=?, MDHeight=?, MDName=?, FontSize=?, MDDesc=?, "
                       "MDLeftNum=?, MDTopNum=? where ID=?"),
        columns(v, settings) + QVariantList{id});
}

int insert(QSqlDatabase db, const Values& v, const QString& settings) {
    QSqlQuery q =
        Database::run(db,
                      QStringLiteral("insert into Model (MDSET, MDWidth, MDHeight, MDName, FontSize, MDDesc, "
                                     "MDLeftNum, MDTopNum) values (?, ?, ?, ?, ?, ?, ?, ?) returning ID"),
                      columns(v, settings));
    // Answers 0 if the insert returned no ID.
    return q.next() ? q.value(0).toInt() : 0;
}

void setSettings(QSqlDatabase db, int id, const QString& settings) {
    Database::run(db, QStringLiteral("update Model set MDSET=? where ID=?"), {settings, id});
}

void setPicture(QSqlDatabase db, int id, const QVariant& picture) {
    Database::run(db, QStringLiteral("update Model set MDIMG=? where ID=?"), {picture, id});
}

void remove(QSqlDatabase db, int id) {
    Database::run(db, QStringLiteral("delete from Model where ID=?"), {id});
}

bool nameTaken(QSqlDatabase db, const QString& name) {
    // Lowers both sides, so "Label" and "LABEL" count as the same name.
    QSqlQuery q =
        Database::run(db, QStringLiteral("select count(*) from Model where lower(MDName)=lower(?)"), {name});
    return q.next() && q.value(0).toInt() > 0;
}

std::optional<QSqlRecord> record(QSqlDatabase db, int id) {
    // select * returns every stored column, including ones Values does not carry.
    QSqlQuery q = Database::run(db, QStringLiteral("select * from Model where ID=?"), {id});
    if (!q.next())
        return std::nullopt;
    return q.record();
}

} // namespace TemplateRow
