#pragma once

#include "protocol/ResultSet.h"

#include <QList>

class TStatement;

// Helpers the server methods share for turning their statements into result sets.
namespace ModuleSql {

// Steps through the statement and types every cell by the given columns, so a method
// answers with the same column types whether or not rows came back.
TResultSet FetchAs(TStatement& statement, const QList<TColumn>& columns);

// A LIKE pattern that finds the text literally (its % and _ escaped with \).
QString LikeEscaped(const QString& text);

} // namespace ModuleSql
