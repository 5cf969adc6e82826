/*
 * Builds a session's rights either from the security store at log-on (Admin membership plus the
 * effective rights per item) or as unrestricted for the server's own work. Has answers every check
 * from that loaded copy.
 */
#include "server/core/SessionRights.h"

#include "server/core/SecurityStore.h"
#include "server/core/TableRights.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/schema/Schema.h"

using namespace Qt::Literals::StringLiterals;

TSessionRights TSessionRights::Load(TDatabase& db, const QString& user)
{
    TSessionRights rights;
    rights.FUserName = user;
    TSecurityStore store(db);
    rights.FAdmin = store.IsMember(user, Schema::AdminName);
    rights.FRights = store.EffectiveRights(user);
    return rights;
}

TSessionRights TSessionRights::Unrestricted(const QString& user)
{
    TSessionRights rights;
    rights.FUserName = user;
    rights.FAdmin = true;
    return rights;
}

// As the client's permission list: an object never stored grants nothing, a negative
// value every right.
bool TSessionRights::Has(int itemId, int right) const
{
    if (FAdmin)
        return true;
    const auto it = FRights.constFind(itemId);
    if (it == FRights.constEnd())
        return false;
    // The stored value is a bit mask. Stored 3 asked for right 2 gives true, and stored 4 asked
    // for right 2 gives false.
    return it.value() < 0 || (it.value() & right) != 0;
}

bool TSessionRights::SeesAllCustomers() const
{
    return Has(TableRights::ViewAllCustomers, TableRights::Read);
}
