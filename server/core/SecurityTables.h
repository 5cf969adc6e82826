#pragma once

#include <QString>

class TDatabase;

// The tables that hold passwords, groups and rights are reached only through the security
// module. Client SQL may read sysusergroup (its own queries join it) but nothing else of
// them, and may write none of them.
namespace SecurityTables {

bool IsReadProtected(const QString& table);
bool IsWriteProtected(const QString& table);
QString RefusalMessage(const QString& table);

} // namespace SecurityTables

// Watches one client statement while it is prepared (SQLite's authorizer), so every table
// it reads or writes is checked however the statement names it.
class TClientStatementGuard {
public:
    explicit TClientStatementGuard(TDatabase& db);
    ~TClientStatementGuard();
    TClientStatementGuard(const TClientStatementGuard&) = delete;
    TClientStatementGuard& operator=(const TClientStatementGuard&) = delete;

    // The message for the first refused access; empty when none was refused.
    const QString& Refusal() const { return FRefusal; }
    void Refuse(const QString& message);

private:
    TDatabase& FDb;
    QString FRefusal;
};
