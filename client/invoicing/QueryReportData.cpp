/*
 * Adapts an open TDBQuery to the report engine's IReportData, turning each stored value into a
 * QVariant chosen by its column's type.
 */
#include "client/invoicing/QueryReportData.h"

#include "client/data/DBQuery.h"
#include "protocol/DateNumber.h"

int TQueryReportData::RowCount() const
{
    return FQuery.RecordCount();
}

QVariant TQueryReportData::Value(int row, const QString& field) const
{
    const int column = FQuery.FieldIndex(field);
    // An unknown field name gives an invalid QVariant, and so does a Null value.
    if (column < 0)
        return {};
    const TValue& value = FQuery.Row(row).at(column);
    if (value.IsNull())
        return {};
    switch (FQuery.Columns().at(column).Type) {
    case TFieldType::DateTime:
        // Stored day numbers become QDateTime values for the report's date formats.
        return DateNumber::ToDateTime(value.AsFloat());
    case TFieldType::Float:
        return value.AsFloat();
    case TFieldType::Small:
    case TFieldType::Int:
    case TFieldType::Bool:
        return value.AsInteger();
    default:
        return value.AsString();
    }
}
