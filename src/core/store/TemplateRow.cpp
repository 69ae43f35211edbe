#include "TemplateRow.h"

#include "Database.h"
#include "SqlDialect.h"

#include <QSqlQuery>

namespace TemplateRow {

std::optional<Values> Read(QSqlDatabase db, int id) {
    QSqlQuery q = Database::Run(
        db,
        QStringLiteral(
            "select MDName, MDDesc, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDIMG, %1 from "
            "Model where ID=?")
            .arg(SqlDialect::TextBytes(db, QStringLiteral("MDSET"))),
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
QVariantList Columns(const Values& v, const QString& settings) {
    return {settings, v.widthCm, v.heightCm, v.name, v.fontSize, v.desc, v.leftMm, v.topMm};
}
} // namespace

void Update(QSqlDatabase db, int id, const Values& v, const QString& settings) {
    Database::Run(
        db,
        QStringLiteral("update Model set MDSET=?, MDWidth=?, MDHeight=?, MDName=?, FontSize=?, MDDesc=?, "
                       "MDLeftNum=?, MDTopNum=? where ID=?"),
        Columns(v, settings) + QVariantList{id});
}

int Insert(QSqlDatabase db, const Values& v, const QString& settings) {
    QSqlQuery q =
        Database::Run(db,
                      QStringLiteral("insert into Model (MDSET, MDWidth, MDHeight, MDName, FontSize, MDDesc, "
                                     "MDLeftNum, MDTopNum) values (?, ?, ?, ?, ?, ?, ?, ?) returning ID"),
                      Columns(v, settings));
    return q.next() ? q.value(0).toInt() : 0;
}

void SetPicture(QSqlDatabase db, int id, const QVariant& picture) {
    Database::Run(db, QStringLiteral("update Model set MDIMG=? where ID=?"), {picture, id});
}

void Remove(QSqlDatabase db, int id) {
    Database::Run(db, QStringLiteral("delete from Model where ID=?"), {id});
}

bool NameTaken(QSqlDatabase db, const QString& name) {
    QSqlQuery q =
        Database::Run(db, QStringLiteral("select count(*) from Model where lower(MDName)=lower(?)"), {name});
    return q.next() && q.value(0).toInt() > 0;
}

std::optional<QSqlRecord> Record(QSqlDatabase db, int id) {
    QSqlQuery q = Database::Run(db, QStringLiteral("select * from Model where ID=?"), {id});
    if (!q.next())
        return std::nullopt;
    return q.record();
}

} // namespace TemplateRow
