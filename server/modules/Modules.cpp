/*
 * Calls each module's registration function once on the given server, putting their methods and
 * coded-message handlers into its registry.
 */
#include "server/modules/Modules.h"

#include "server/modules/CodedMessages.h"
#include "server/modules/InvoiceRun.h"
#include "server/modules/OdbcModule.h"
#include "server/modules/ReportItems.h"
#include "server/modules/SecurityModule.h"

void RegisterModules(TServer& server)
{
    RegisterOdbcModule(server);
    RegisterSecurityModule(server);
    RegisterCodedMessages(server);
    RegisterInvoiceRuns(server);
    RegisterReportItems(server);
}
