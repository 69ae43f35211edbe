#include "TComDoc.h"

#include "CodeHolds.h"
#include "DbTransaction.h"
#include "Seam.h"
#include "TDM.h"
#include "ZemUnit.h"

QString TComDoc::AllocCode(bool quiet)
{
    {
        DbTransaction tx(Connection);
        QSqlQuery q = TDM::Run(Connection,
                               QStringLiteral("update CODES set FLAG='A', \"UPDATE\"=? where CODE=(select CODE from "
                                              "CODES where FLAG='N' and trim(coalesce(CODE, ''))<>'' order by ID "
                                              "limit 1) returning CODE"),
                               {TDM::DateTimeText(Seam::Current().Now())});
        Code = q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (!Code.isEmpty())
            CodeHolds::Hold(Connection, Code);
        tx.Commit();
    }
    if (Code.isEmpty() && !quiet)
        ShowInfo(QStringLiteral("自动获取编码失败，请确认有可用的编码"));
    return Code;
}

void TComDoc::SetFlag(QSqlDatabase db, const QString& code, const QString& flag)
{
    DbTransaction tx(db);
    TDM::Run(db, QStringLiteral("update CODES set FLAG=?, \"UPDATE\"=? where CODE=?"),
             {flag, TDM::DateTimeText(Seam::Current().Now()), code});
    if (flag != QLatin1String("A"))
        CodeHolds::Forget(db, code);
    tx.Commit();
}
