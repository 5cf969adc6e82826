#pragma once

#include <QString>

class TDatabase;
class TSessionRights;

// The tables that hold passwords, groups and rights are reached only through the security
// module. Client SQL may read sysusergroup (its own queries join it) but nothing else of
// them, and may write none of them.
namespace SecurityTables {

bool IsReadProtected(const QString& table);
bool IsWriteProtected(const QString& table);
QString RefusalMessage(const QString& table);

} // namespace SecurityTables

// Watches one client statement while it is prepared (SQLite's authorizer), so every table
// it reads or writes is checked however the statement names it: the security tables, the
// session's rights per table, and for a user who sees only his own customers, that the
// customers' tables are read only through their views.
class TClientStatementGuard {
public:
    // What is being prepared: a statement the client wrote, or the server's statement for
    // a posted row (whose customer the runner checks itself).
    enum class TSource { Statement, PostedRow };

    TClientStatementGuard(TDatabase& db, const TSessionRights& rights,
                          TSource source = TSource::Statement);
    ~TClientStatementGuard();
    TClientStatementGuard(const TClientStatementGuard&) = delete;
    TClientStatementGuard& operator=(const TClientStatementGuard&) = delete;

    // The message for the first refused access; empty when none was refused.
    const QString& Refusal() const { return FRefusal; }
    void Refuse(const QString& message);
    const TSessionRights& Rights() const { return FRights; }
    // Whether customers' rows must stay within the user's groups.
    bool LimitsCustomers() const { return FLimitsCustomers; }

private:
    TDatabase& FDb;
    const TSessionRights& FRights;
    bool FLimitsCustomers;
    QString FRefusal;
};
