#include "TComDoc.h"

#include "CodeHolds.h"
#include "DbTransaction.h"
#include "Seam.h"
#include "SqlDialect.h"
#include "TDM.h"
#include "ZemUnit.h"

QString TComDoc::AllocCode(bool quiet)
{
    Code.clear();
    // A station drawing at the same moment may take the number this one picked (rows of
    // the same number taken together): then the next free one is tried.
    for (int attempt = 0; attempt < 8 && Code.isEmpty(); ++attempt) {
        DbTransaction tx(Connection);
        // One statement takes the rows: the row picked is locked, a row another station
        // has locked is passed over, and only rows still free are taken.
        QSqlQuery& q = TDM::Repeat(Connection,
                               QStringLiteral("update CODES set FLAG='A', \"UPDATE\"=? where FLAG='N' and CODE=(select "
                                              "CODE from CODES where FLAG='N' and trim(coalesce(CODE, ''))<>'' order by "
                                              "ID limit 1%1) returning CODE")
                                   .arg(SqlDialect::SkipLocked(Connection)),
                               {TDM::DateTimeText(Seam::Current().Now())});
        Code = q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (!Code.isEmpty())
            CodeHolds::Hold(Connection, Code);
        tx.Commit();
        if (Code.isEmpty() &&
            TDM::Run(Connection, QStringLiteral("select 1 from CODES where FLAG='N' and trim(coalesce(CODE, ''))<>'' limit 1"))
                .next() == false)
            break;
    }
    if (Code.isEmpty() && !quiet)
        ShowInfo(QStringLiteral("自动获取编码失败，请确认有可用的编码"));
    return Code;
}

void TComDoc::SetFlag(QSqlDatabase db, const QString& code, const QString& flag)
{
    DbTransaction tx(db);
    TDM::Repeat(db, QStringLiteral("update CODES set FLAG=?, \"UPDATE\"=? where CODE=?"),
             {flag, TDM::DateTimeText(Seam::Current().Now()), code});
    if (flag != QLatin1String("A"))
        CodeHolds::Forget(db, code);
    tx.Commit();
}
