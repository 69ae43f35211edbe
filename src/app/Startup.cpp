/*
 * Opens and closes the store the rest of the program reads through DM, and installs the Chinese Qt
 * translation. OpenDataStore creates DM only when none exists and deletes it again before
 * throwing, so a refused read-only store leaves nothing open. CloseDataStore sets DM to null, so a
 * second call does nothing.
 */
#include "Startup.h"

#include "AppError.h"
#include "AppPaths.h"
#include "CodeHolds.h"
#include "SampleTemplate.h"
#include "TDM.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Startup {

void OpenDataStore(QStringList* args, Access access)
{
    AppPaths::Resolve(args);
    if (!DM)
        DM = new TDM;
    DM->OpenDB();
    if (DM->ReadOnly()) {
        if (access == Access::ReadWrite) {
            const QString reason = DM->ReadOnlyReason();
            CloseDataStore();
            throw AppError(QStringLiteral("%1，程序无法保存任何数据。请检查权限，或用 --data-dir 指定一个可写的数据目录。")
                               .arg(reason));
        }
        // A read-only store that is allowed skips both the sample template and ReleaseOrphans.
        return;
    }
    if (DM->CreatedNew())
        SampleTemplate::Install(DM->ADOCon());
    CodeHolds::ReleaseOrphans(DM->ADOCon(), false);
}

void InstallChineseUi()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Static so the translator outlives the call; the isEmpty test keeps it from loading twice.
    static QTranslator qtbase;
    if (qtbase.isEmpty() && qtbase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
}

void CloseDataStore()
{
    delete DM;
    DM = nullptr;
}

} // namespace Startup
