#pragma once

#include <QString>

struct sqlite3;

// Registers on a connection the functions that translated statements call: jet_cat (Jet's
// &), the aggregates jet_first and jet_last (First, Last), jet_idiv (\), jet_mod (Mod),
// jet_pow (^), and Jet's own functions under jet_ names (Now, Date, Year, Nz, Left, ...).
void RegisterJetFunctions(sqlite3* db);

// The same functions as PostgreSQL statements that create them.
const char* JetPostgresFunctions();

// The name under which RegisterJetFunctions provides a Jet function (given in lower case);
// empty when the name is no Jet function of ours, so SQLite's own is called.
QString JetFunctionSqlName(const QString& jetName);
