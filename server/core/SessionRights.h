#pragma once

#include <QMap>
#include <QString>

class TDatabase;

// The rights a session works with, read once at log-on: the user's own where stored, else
// those of his groups joined (as the security module's UserPermission answers). Members of
// Admin hold every right. Rights changed later apply from the user's next log-on.
class TSessionRights {
public:
    // No rights at all (before log-on).
    TSessionRights() = default;

    static TSessionRights Load(TDatabase& db, const QString& user);
    // Every right, for the server's own work and for administrators.
    static TSessionRights Unrestricted(const QString& user = {});

    const QString& UserName() const { return FUserName; }
    bool IsAdmin() const { return FAdmin; }
    bool Has(int itemId, int right) const;
    // Without Read on "View All Customers" a user sees only the customers of his groups.
    bool SeesAllCustomers() const;

private:
    QString FUserName;
    bool FAdmin = false;
    QMap<int, int> FRights; // ItemID -> rights; -1: not restricted
};
