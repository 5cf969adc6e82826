/*
 * Implements the accessors of query fields and parameters. A TDBField is an index into its query's
 * columns, and every read or write goes through the query's CellValue and SetCell. Dates are held
 * as day numbers converted by DateNumber, and an invalid QDate or QDateTime becomes a null typed
 * DateTime.
 */
#include "client/data/DBQuery.h"

#include "client/data/FieldValue.h"
#include "protocol/DateNumber.h"

void TDBParam::SetAsDate(const QDate& date)
{
    // An invalid date gives a null that is still typed DateTime, so the parameter keeps its type.
    FValue = date.isValid() ? TValue::DateTime(DateNumber::FromDate(date))
                            : TValue::Null(TFieldType::DateTime);
}

void TDBParam::SetAsDateTime(const QDateTime& dateTime)
{
    FValue = dateTime.isValid() ? TValue::DateTime(DateNumber::FromDateTime(dateTime))
                                : TValue::Null(TFieldType::DateTime);
}

QString TDBField::FieldName() const
{
    return FQuery->FColumns[FIndex].Name;
}

TFieldType TDBField::DataType() const
{
    return FQuery->FColumns[FIndex].Type;
}

int TDBField::Size() const
{
    return FQuery->FColumns[FIndex].Width;
}

bool TDBField::Calculated() const
{
    // Columns at or past FServerColumns count as calculated; with 5 server columns, index 5 and up
    // are calculated.
    return FIndex >= FQuery->FServerColumns;
}

TValue TDBField::Value() const
{
    return FQuery->CellValue(FIndex);
}

bool TDBField::IsNull() const
{
    return FQuery->CellValue(FIndex).IsNull();
}

QString TDBField::AsString() const
{
    return FieldValue::Text(FQuery->CellValue(FIndex));
}

qint64 TDBField::AsInteger() const
{
    return FQuery->CellValue(FIndex).AsInteger();
}

double TDBField::AsFloat() const
{
    return FQuery->CellValue(FIndex).AsFloat();
}

bool TDBField::AsBoolean() const
{
    return FQuery->CellValue(FIndex).AsBool();
}

// Returns the raw day number as a double; AsQDateTime converts it and gives an invalid QDateTime
// for null.
double TDBField::AsDateTime() const
{
    return FQuery->CellValue(FIndex).AsFloat();
}

QDateTime TDBField::AsQDateTime() const
{
    const TValue& value = FQuery->CellValue(FIndex);
    return value.IsNull() ? QDateTime() : DateNumber::ToDateTime(value.AsFloat());
}

QByteArray TDBField::AsBlob() const
{
    return FQuery->CellValue(FIndex).AsBlob();
}

void TDBField::SetValue(const TValue& value)
{
    FQuery->SetCell(FIndex, value);
}

void TDBField::SetAsString(const QString& text)
{
    FQuery->SetCell(FIndex, TValue::Text(text));
}

// A value that fits in 32 bits is stored as Int, and a wider one as Float; for example 3000000000
// becomes Float 3e9.
void TDBField::SetAsInteger(qint64 value)
{
    // Wider than the column is refused by the column's own type check.
    if (value < INT32_MIN || value > INT32_MAX)
        FQuery->SetCell(FIndex, TValue::Float(static_cast<double>(value)));
    else
        FQuery->SetCell(FIndex, TValue::Int(static_cast<qint32>(value)));
}

void TDBField::SetAsFloat(double value)
{
    FQuery->SetCell(FIndex, TValue::Float(value));
}

void TDBField::SetAsBoolean(bool value)
{
    FQuery->SetCell(FIndex, TValue::Bool(value));
}

void TDBField::SetAsDateTime(double days)
{
    FQuery->SetCell(FIndex, TValue::DateTime(days));
}

void TDBField::SetAsDateTime(const QDateTime& dateTime)
{
    FQuery->SetCell(FIndex, dateTime.isValid()
                                ? TValue::DateTime(DateNumber::FromDateTime(dateTime))
                                : TValue::Null(TFieldType::DateTime));
}

void TDBField::SetAsBlob(const QByteArray& bytes)
{
    FQuery->SetCell(FIndex, TValue::Blob(bytes));
}

void TDBField::Clear()
{
    // The null carries no type, unlike the date setters, which keep DateTime.
    FQuery->SetCell(FIndex, TValue::Null());
}
