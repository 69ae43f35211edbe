#include "Startup.h"

#include "AppPaths.h"
#include "SampleTemplate.h"
#include "TDM.h"

namespace Startup {

void OpenDataStore(QStringList* args)
{
    AppPaths::Resolve(args);
    if (!DM)
        DM = new TDM;
    DM->OpenDB();
    if (DM->CreatedNew())
        SampleTemplate::Install(DM->ADOCon());
}

void CloseDataStore()
{
    delete DM;
    DM = nullptr;
}

} // namespace Startup
