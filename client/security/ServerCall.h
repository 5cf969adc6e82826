#pragma once

#include "protocol/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDBQuery;

// Calls a server method ("Module.Method") on the request dataset: closes it, sets the
// method and the input parameters by position (0 first) and opens it, which fetches the
// result rows and output parameters. Failures throw TDBError.
void OpenServerMethod(TDBQuery& request, const QString& method, const QList<TValue>& inputs);

// Text input values, for the calls that take only names and passwords.
QList<TValue> TextValues(const QStringList& texts);

// Appends the field's value of every row of the open dataset, in order.
void AppendColumn(TDBQuery& request, const QString& field, QStringList& list);
void AppendColumn(TDBQuery& request, int column, QStringList& list);
