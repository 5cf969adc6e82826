/*
 * Keeps the person's text ID in the one key value before each open or save, giving an empty ID the
 * table's next number first.
 */
#include "client/people/Person.h"

TPerson::TPerson(TRecordContext context, const QString& table, const QString& keyField)
    : TGeneric(std::move(context))
{
    TableName = table;
    KeyFields = {keyField};
    // One placeholder key value, so KeyValues[0] exists before OpenById or TakeNextIdIfEmpty
    // writes it.
    KeyValues = {QString()};
}

bool TPerson::OpenById(bool forEdit)
{
    KeyValues[0] = ID;
    return Open(forEdit, true);
}

bool TPerson::LoadRow(const std::function<void(TDBQuery&)>& readColumns)
{
    if (!OpenById(false))
        return false;
    try {
        readColumns(Query);
        return true;
    } catch (const std::exception& failure) {
        ShowError(failure);
    }
    return false;
}

void TPerson::TakeNextIdIfEmpty()
{
    if (ID.isEmpty())
        ID = QString::number(NextIdFor(*Connection, TableName, KeyFields[0]));
    KeyValues[0] = ID;
}
