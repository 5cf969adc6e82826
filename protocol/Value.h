#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>
#include <QVariant>

// The types a column or parameter can have on the wire.
enum class TFieldType : quint8 {
    Null = 0,
    Text = 1,
    Small = 2, // 16-bit integer
    Int = 3,   // 32-bit integer
    Bool = 4,
    Float = 5,    // double
    DateTime = 6, // days since 30/12/1899, time of day as the fraction
    Memo = 7,
    Blob = 8,
};

QString FieldTypeName(TFieldType type);
// Parses the names FieldTypeName gives; false when the name is unknown.
bool FieldTypeFromName(const QString& name, TFieldType* type);

// One typed value. A null value keeps the type it was given, so a Null text parameter
// is still a text parameter.
class TValue {
public:
    TValue() = default;

    static TValue Null(TFieldType type = TFieldType::Null);
    static TValue Text(const QString& text);
    static TValue Small(qint16 value);
    static TValue Int(qint32 value);
    static TValue Bool(bool value);
    static TValue Float(double value);
    static TValue DateTime(double days);
    static TValue Memo(const QString& text);
    static TValue Blob(const QByteArray& bytes);

    TFieldType Type() const { return FType; }
    bool IsNull() const { return FData.isNull(); }

    // Conversions in the spirit of a dataset field: a null gives the empty value.
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBool() const;
    QByteArray AsBlob() const;
    const QVariant& Raw() const { return FData; }

    // The bare value, its type known from elsewhere (a result column).
    QCborValue ToCbor() const;
    static TValue FromCbor(const QCborValue& value, TFieldType type);

    // The value with its type: [type, value].
    QCborValue ToTypedCbor() const;
    static TValue FromTypedCbor(const QCborValue& value, bool* ok = nullptr);

    friend bool operator==(const TValue& a, const TValue& b)
    {
        return a.FType == b.FType && a.FData == b.FData;
    }

private:
    TValue(TFieldType type, QVariant data)
        : FType(type)
        , FData(std::move(data))
    {}

    TFieldType FType = TFieldType::Null;
    QVariant FData;
};
