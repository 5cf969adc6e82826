#pragma once

#include <QString>

struct sqlite3_stmt;

// The name Jet gives a result column. SQLite names a column of a parenthesised join group
// that it keeps as a subquery "CustomerID:1" when another column of the group has the same
// name; Jet calls it by its own name.
QString JetColumnName(sqlite3_stmt* stmt, int column);
