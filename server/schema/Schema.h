#pragma once

#include <QString>

class TDatabase;

namespace Schema {

// The permission objects the client registers, by ItemID 1..14, with the rights an
// administrator may grant on each.
inline constexpr int PermissionObjectCount = 14;
int AllowedRights(int itemId);

inline const QString AdminName = QStringLiteral("Admin");

// The tables as the first schema version made them.
const char* Ddl();
// The schema version this server writes (the file's PRAGMA user_version).
int CurrentVersion();
int Version(TDatabase& db);
// Applies the numbered steps the database lacks, each in its own transaction, up to the
// target (the current version when negative). Throws TDbError for a database newer than
// this server.
void Migrate(TDatabase& db, int targetVersion = -1);
// True when the database holds no user yet (a new file).
bool HasNoUsers(TDatabase& db);
// The user "Admin" in group "Admin", the group with every right on every object.
void CreateAdministrator(TDatabase& db, const QString& password);

} // namespace Schema
