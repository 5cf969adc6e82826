/*
 * Registers the program's fourteen protected objects, each with the rights an administrator may
 * grant on it.
 */
#include "client/security/PermissionObjects.h"

#include "client/security/Security.h"

namespace {

struct TObjectEntry {
    const char16_t* Name;
    int AllowedRights;
};

// In ID order: 15 is all four rights, 1 Read only, 3 Read and Edit.
constexpr TObjectEntry Objects[] = {
    {u"Call Logging", 15},
    {u"Dispatching", 15},
    {u"Customers", 15},
    {u"Drivers", 15},
    {u"Reporting", 15},
    {u"Regulars", 15},
    {u"Zones", 15},
    {u"Time Frames", 15},
    {u"Customer Invoices", 15},
    {u"Driver Invoices", 15},
    {u"View All Customers", 1},
    {u"Customer Exceptions", 15},
    {u"Driver Redemptions", 1},
    {u"Customer Rates", 3},
};

} // namespace

void RegisterPermissionItems(TSecurity& security)
{
    // RegisterObject numbers each object by its position, so this table's order alone gives the
    // IDs; moving a row changes which PermissionObject value names it.
    for (const TObjectEntry& object : Objects)
        security.RegisterObject(QString::fromUtf16(object.Name), object.AllowedRights);
}
