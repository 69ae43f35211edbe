/*
 * Opens the program's dialogs modally on m_owner and hands back what they produced: a bool for
 * accepted or picked, and data copied into the caller's MemDataSet only on success, so a cancelled
 * dialog leaves it as it was. Pick serves all three contact pickers, which differ only by contact
 * type "S" or "R" and by single or multiple selection.
 */
#include "TZemCallForm.h"

#include "AppError.h"
#include "Guarded.h"
#include "Reprint.h"
#include "TFrmPrint.h"
#include "TPFObj.h"
#include "ZemUnit.h"

#include "TFrmBills.h"
#include "TFrmCode.h"
#include "TFrmGetLink.h"
#include "TFrmLinkMan.h"
#include "TFrmPostCode.h"
#include "TFrmRename.h"
#include "TFrmRcvMan.h"
#include "TFrmSendMan.h"
#include "TFrmSysData.h"
#include "TFrmSysOption.h"
#include "TFrmTaobaoAddr.h"

void TZemCallForm::ShowSendMan()
{
    TFrmSendMan window(m_owner);
    window.exec();
}

void TZemCallForm::ShowRcvMan()
{
    TFrmRcvMan window(m_owner);
    window.exec();
}

void TZemCallForm::ShowCodes()
{
    TFrmCode window(m_owner);
    window.exec();
}

void TZemCallForm::ShowBills()
{
    TFrmBills window(m_owner);
    // The handler captures the local window by reference, so it is only valid while exec below
    // runs.
    window.OnReprint = [&window](const QList<qint64>& ids) {
        Guarded::Run([&] {
            // Previewed first, like the main print; each job counted as it leaves.
            for (Reprint::Job& job : Reprint::Prepare(ids)) {
                // A fresh counter for each job, since Prepare may answer several jobs, each with
                // its own bill ids.
                Reprint::Counter counter(job.billIds);
                TFrmPrint::Preview(job.page, &window, &counter);
            }
        });
    };
    window.exec();
}

bool TZemCallForm::ShowSysOption()
{
    TFrmSysOption window(m_owner);
    return window.exec() == QDialog::Accepted;
}

bool TZemCallForm::ShowSysData(const std::function<void()>& releaseDatabase)
{
    TFrmSysData window(releaseDatabase, m_owner);
    window.exec();
    // Answers whether a restore happened, not how the dialog was closed.
    return window.Restored();
}

bool TZemCallForm::RenameModel(QString& name) { return ::RenameModel(name, m_owner); }

bool TZemCallForm::GetTaobaoAddr(MemDataSet& out)
{
    TFrmTaobaoAddr window(m_owner);
    if (window.exec() != QDialog::Accepted)
        return false;
    out.Assign(window.cdsMain);
    return true;
}

bool TZemCallForm::Pick(const QString& type, bool multiSelect, MemDataSet& out)
{
    TFrmGetLink picker(type, m_owner);
    picker.MultiSelect = multiSelect;
    picker.SetQueryDef(TFrmLinkMan::LinkQuery(type, QString()));
    picker.exec();
    // Picked decides here, not the exec result.
    if (!picker.Picked)
        return false;
    out.Assign(picker.CDSSlt);
    return true;
}

bool TZemCallForm::PickSendMan(MemDataSet& out) { return Pick(QStringLiteral("S"), false, out); }

bool TZemCallForm::PickRcvMan(MemDataSet& out) { return Pick(QStringLiteral("R"), false, out); }

bool TZemCallForm::PickRcvMans(MemDataSet& out) { return Pick(QStringLiteral("R"), true, out); }

QString TZemCallForm::SpacePostCode(const QString& code) { return ::SpacePostCode(code, m_owner); }
