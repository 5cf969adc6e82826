/*
 * Implements the typed value that columns and parameters carry: each factory pairs a field type
 * with a QVariant payload, the As* methods convert it the way a dataset field would, and two CBOR
 * forms move it on the wire. ToCbor and FromCbor write the bare payload when the type is known
 * from a column, while ToTypedCbor and FromTypedCbor put the type's number in front so a parameter
 * carries its own. Nullness is read from the empty QVariant, not from the type, which is how a
 * null keeps its type. FieldTypeName and FieldTypeFromName map types to lower-case names through
 * one shared table.
 */
#include "protocol/Value.h"

#include "protocol/CborNumber.h"

#include <QCborArray>

using namespace Qt::Literals::StringLiterals;

namespace {
struct TTypeName {
    TFieldType Type;
    const char16_t* Name;
};
// One entry per enumerator, scanned linearly by both lookups, so a type added to TFieldType
// without an entry here is named "null" and cannot be parsed back from a name.
constexpr TTypeName TypeNames[] = {
    {TFieldType::Null, u"null"},         {TFieldType::Text, u"text"}, {TFieldType::Small, u"small"},
    {TFieldType::Int, u"int"},           {TFieldType::Bool, u"bool"}, {TFieldType::Float, u"float"},
    {TFieldType::DateTime, u"datetime"}, {TFieldType::Memo, u"memo"}, {TFieldType::Blob, u"blob"},
};

bool IsTextual(TFieldType type)
{
    return type == TFieldType::Text || type == TFieldType::Memo;
}
} // namespace

QString FieldTypeName(TFieldType type)
{
    for (const auto& entry : TypeNames)
        if (entry.Type == type)
            return QString::fromUtf16(entry.Name);
    // Reached only for a value that has no entry in the table.
    return u"null"_s;
}

bool FieldTypeFromName(const QString& name, TFieldType* type)
{
    for (const auto& entry : TypeNames) {
        // Compared without regard to case, so "TEXT" and "Text" both give TFieldType::Text; *type
        // is written only when a name matches.
        if (name.compare(QString::fromUtf16(entry.Name), Qt::CaseInsensitive) == 0) {
            *type = entry.Type;
            return true;
        }
    }
    return false;
}

TValue TValue::Null(TFieldType type)
{
    return TValue(type, QVariant());
}
TValue TValue::Text(const QString& text)
{
    return TValue(TFieldType::Text, text);
}
TValue TValue::Small(qint16 value)
{
    // Stored widened to int; ToCbor reads Small and Int alike with toLongLong.
    return TValue(TFieldType::Small, static_cast<int>(value));
}
TValue TValue::Int(qint32 value)
{
    return TValue(TFieldType::Int, value);
}
TValue TValue::Bool(bool value)
{
    return TValue(TFieldType::Bool, value);
}
TValue TValue::Float(double value)
{
    return TValue(TFieldType::Float, value);
}
TValue TValue::DateTime(double days)
{
    return TValue(TFieldType::DateTime, days);
}
TValue TValue::Memo(const QString& text)
{
    return TValue(TFieldType::Memo, text);
}
TValue TValue::Blob(const QByteArray& bytes)
{
    return TValue(TFieldType::Blob, bytes);
}

QString TValue::AsString() const
{
    // Each As* method tests null first, since a null keeps its declared type while its payload is
    // empty.
    if (IsNull())
        return {};
    switch (FType) {
    case TFieldType::Bool:
        // Capitalised True and False, while AsBool accepts "true" in any case.
        return FData.toBool() ? u"True"_s : u"False"_s;
    case TFieldType::Float:
    case TFieldType::DateTime:
        // Up to 15 significant digits in the shorter of fixed or exponential form: 0.1 gives
        // "0.1", 1e20 gives "1e+20"; a DateTime gives its day count, such as "45000.5", not a
        // formatted date.
        return QString::number(FData.toDouble(), 'g', 15);
    case TFieldType::Blob:
        return QString::fromUtf8(FData.toByteArray());
    default:
        return FData.toString();
    }
}

qint64 TValue::AsInteger() const
{
    if (IsNull())
        return 0;
    if (FType == TFieldType::Bool)
        return FData.toBool() ? -1 : 0;
    if (FType == TFieldType::Float || FType == TFieldType::DateTime)
        return ClampedInteger(FData.toDouble());
    return FData.toLongLong();
}

double TValue::AsFloat() const
{
    if (IsNull())
        return 0.0;
    if (FType == TFieldType::Bool)
        return FData.toBool() ? -1.0 : 0.0;
    return FData.toDouble();
}

bool TValue::AsBool() const
{
    if (IsNull())
        return false;
    if (IsTextual(FType)) {
        const QString text = FData.toString();
        return text.compare(u"true"_s, Qt::CaseInsensitive) == 0 || (text.toDouble() != 0.0);
    }
    if (FType == TFieldType::Float || FType == TFieldType::DateTime)
        return FData.toDouble() != 0.0;
    return FData.toLongLong() != 0;
}

QByteArray TValue::AsBlob() const
{
    if (IsNull())
        return {};
    if (FType == TFieldType::Blob)
        return FData.toByteArray();
    // Other types give the UTF-8 bytes of their AsString text, so Int 42 becomes the two bytes
    // "42".
    return AsString().toUtf8();
}

QCborValue TValue::ToCbor() const
{
    // A null is written as CBOR null whatever its type; the reader restores the type from the
    // column or from the typed pair.
    if (IsNull())
        return QCborValue(QCborValue::Null);
    switch (FType) {
    case TFieldType::Text:
    case TFieldType::Memo:
        return FData.toString();
    case TFieldType::Small:
    case TFieldType::Int:
        // Small and Int share the CBOR integer form; the column type tells them apart on reading.
        return FData.toLongLong();
    case TFieldType::Bool:
        return FData.toBool();
    case TFieldType::Float:
    case TFieldType::DateTime:
        return FData.toDouble();
    case TFieldType::Blob:
        return FData.toByteArray();
    case TFieldType::Null:
        break;
    }
    return QCborValue(QCborValue::Null);
}

TValue TValue::FromCbor(const QCborValue& value, TFieldType type)
{
    // Both null and undefined give a null of the requested type, so a missing array slot reads as
    // null.
    if (value.isNull() || value.isUndefined())
        return Null(type);
    switch (type) {
    case TFieldType::Text:
        return Text(value.toString());
    case TFieldType::Memo:
        return Memo(value.toString());
    case TFieldType::Small:
        // Narrowing casts keep only the low bits of a larger integer: 70000 read as Small becomes
        // 4464.
        return Small(static_cast<qint16>(CborInteger(value)));
    case TFieldType::Int:
        return Int(static_cast<qint32>(CborInteger(value)));
    case TFieldType::Bool:
        // A Bool may arrive as a CBOR boolean or as an integer, any non-zero integer meaning true.
        return Bool(value.isBool() ? value.toBool() : CborInteger(value) != 0);
    case TFieldType::Float:
        return Float(value.toDouble());
    case TFieldType::DateTime:
        return DateTime(value.toDouble());
    case TFieldType::Blob:
        return Blob(value.toByteArray());
    case TFieldType::Null:
        break;
    }
    return Null();
}

QCborValue TValue::ToTypedCbor() const
{
    // The type is sent as its enumerator's number, so Int 7 becomes [3, 7].
    return QCborArray{static_cast<int>(FType), ToCbor()};
}

TValue TValue::FromTypedCbor(const QCborValue& value, bool* ok)
{
    const QCborArray pair = value.toArray();
    // The type is a small integer; anything else (a float from a hostile peer) is refused.
    const qint64 tag = pair.at(0).isInteger() ? pair.at(0).toInteger() : -1;
    // Valid only for a two-element array whose first element is an integer from 0 (Null) to 8
    // (Blob): [3, 7] gives Int 7, while [9, 7], [3] or a non-array fails; toArray of a non-array
    // is empty, so the tag reads -1.
    const bool valid = value.isArray() && pair.size() == 2 && tag >= 0 &&
                       tag <= static_cast<int>(TFieldType::Blob);
    if (ok)
        *ok = valid;
    // On failure the caller gets an untyped null and, when it passed ok, false.
    if (!valid)
        return Null();
    return FromCbor(pair.at(1), static_cast<TFieldType>(tag));
}
