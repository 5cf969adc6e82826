#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TDatabase;

// The demo data set of `kivo-server --demo`: a courier office in Auckland with its pricing
// tables, customers, drivers, today's jobs in every dispatch state, three months of archived
// and invoiced jobs, find definitions, users, groups and rights. The same day always gives
// the same data.
namespace DemoData {

// Fills a database that has the schema and the administrator but nothing else, in one
// transaction. today: the day of "today's jobs"; password: the password of every demo user
// other than Admin. Throws TDbError when a row cannot be written (nothing is kept then).
void Fill(TDatabase& db, const QDate& today, const QString& password);

// The demo users, each in the group of the same line.
inline const QStringList UserNames = {QStringLiteral("dispatcher"), QStringLiteral("calltaker"),
                                      QStringLiteral("accounts"), QStringLiteral("harbour")};
inline const QStringList UserGroups = {QStringLiteral("Dispatch"), QStringLiteral("CallTakers"),
                                       QStringLiteral("Accounts"), QStringLiteral("Harbour Group")};

} // namespace DemoData
