#pragma once

#include "client/data/DBQueryError.h"
#include "protocol/Value.h"

// Conversions between what a caller assigns to a field and what the field's type holds.
namespace FieldValue {

// The value as the field type stores it; empty text for a text or memo field is Null.
// Throws TDBError when text does not read as the type ("'x' is not a valid integer value").
TValue Coerced(const TValue& value, TFieldType type);

// The value as a dataset field shows it as text: date-times as "dd/mm/yyyy hh:nn:ss"
// (the time left out at midnight), Null as empty text.
QString Text(const TValue& value);

} // namespace FieldValue
