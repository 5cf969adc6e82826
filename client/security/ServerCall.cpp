/*
 * Helpers that run a named server method on a TDBQuery and copy one column of its result rows into
 * a string list.
 */
#include "client/security/ServerCall.h"

#include "client/data/DBQuery.h"

void OpenServerMethod(TDBQuery& request, const QString& method, const QList<TValue>& inputs)
{
    request.Close();
    request.SetServerMethod(method);
    request.ClearParams();
    // Parameters are named by position, "0", "1" and so on, in the order of inputs.
    for (qsizetype i = 0; i < inputs.size(); ++i)
        request.AddParam(QString::number(i)).SetValue(inputs.at(i));
    request.Open();
}

QList<TValue> TextValues(const QStringList& texts)
{
    QList<TValue> values;
    for (const QString& text : texts)
        values.append(TValue::Text(text));
    return values;
}

void AppendColumn(TDBQuery& request, const QString& field, QStringList& list)
{
    // The field name is resolved to its column index once, not once per row.
    AppendColumn(request, request.FieldByName(field).Index(), list);
}

void AppendColumn(TDBQuery& request, int column, QStringList& list)
{
    // Starts at the first row wherever the cursor was, and leaves the dataset at Eof.
    for (request.First(); !request.Eof(); request.Next())
        list.append(request.Field(column).AsString());
}
