#pragma once

#include <QString>

class TDatabase;

namespace Schema {

// The permission objects the client registers, by ItemID 1..14, with the rights an
// administrator may grant on each.
inline constexpr int PermissionObjectCount = 14;
int AllowedRights(int itemId);

inline const QString AdminName = QStringLiteral("Admin");

const char* Ddl();
// Creates every table that is missing; safe on an existing database.
void Create(TDatabase& db);
// True when the database holds no user yet (a new file).
bool HasNoUsers(TDatabase& db);
// The user "Admin" in group "Admin", the group with every right on every object.
void CreateAdministrator(TDatabase& db, const QString& password);

} // namespace Schema
