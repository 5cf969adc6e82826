#pragma once

#include <QString>

class TSessionRights;

// Which permission objects let a user write or read which tables. The screens of an object
// write the tables listed for it; the object's Insert, Edit and Delete rights then allow
// inserting, updating and deleting rows of those tables. docs/SECURITY.md shows the map.
namespace TableRights {

// Rights bits, as the permission objects store them.
inline constexpr int Read = 1;
inline constexpr int Edit = 2;
inline constexpr int Insert = 4;
inline constexpr int Delete = 8;

// The permission object whose Read lets a user see every customer.
inline constexpr int ViewAllCustomers = 11;

enum class TWrite { Insert, Update, Delete };

// The refusal of the write, or empty when the rights allow it.
QString WriteRefusal(const TSessionRights& rights, TWrite write, const QString& table);
// The refusal of reading the table, or empty when the rights allow it.
QString ReadRefusal(const TSessionRights& rights, const QString& table);

// The refusal of a coded message whose batch work needs a right the user lacks, or empty.
QString CodedRefusal(const TSessionRights& rights, int code);

} // namespace TableRights
