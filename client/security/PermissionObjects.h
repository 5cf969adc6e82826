#pragma once

class TSecurity;

// The protected objects of the program, by the ID each receives when registered. A check
// names its object by one of these.
namespace PermissionObject {
enum : int {
    CallLogging = 1,
    Dispatching = 2,
    Customers = 3,
    Drivers = 4,
    Reporting = 5,
    Regulars = 6,
    Zones = 7,
    TimeFrames = 8,
    CustomerInvoices = 9,
    DriverInvoices = 10,
    ViewAllCustomers = 11,
    CustomerExceptions = 12,
    DriverRedemptions = 13,
    CustomerRates = 14,
};
} // namespace PermissionObject

// Registers the fourteen objects in the order that gives them the IDs above, each with the
// rights an administrator may grant on it.
void RegisterPermissionItems(TSecurity& security);
