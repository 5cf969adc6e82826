#include "Modules.h"

#include "CodedMessages.h"
#include "OdbcModule.h"
#include "SecurityModule.h"

void RegisterModules(TServer& server)
{
    RegisterOdbcModule(server);
    RegisterSecurityModule(server);
    RegisterCodedMessages(server);
}
