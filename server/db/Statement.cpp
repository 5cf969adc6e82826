/*
 * Wraps a store cursor in a store-independent statement and turns its raw cells into typed
 * TValues. ColumnFromDeclType gives a column its type from the declared type. A column without one
 * is marked Null and later typed by Widen from how its values are stored. FetchAll builds every
 * row as TValues and then converts the computed columns. EncodeRows writes cells straight to CBOR
 * and fixes column types once all rows are seen. Both step the cursor to its end, so a Reset is
 * needed before running again.
 */
#include "server/db/Statement.h"

#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/SqliteStore.h"

#include <QCborStreamWriter>
#include <QRegularExpression>
#include <limits>

using namespace Qt::Literals::StringLiterals;

TStatement::TStatement(TDatabase& db, const QString& sql)
    : FCursor(db.Store().Prepare(sql))
{}

TStatement::~TStatement() = default;

// Only SQLite cursors have a statement handle; on any other store the dynamic_cast gives null.
sqlite3_stmt* TStatement::Handle() const
{
    auto* sqlite = dynamic_cast<TSqliteCursor*>(FCursor.get());
    return sqlite ? sqlite->Handle() : nullptr;
}

int TStatement::ParameterCount() const
{
    return FCursor->ParameterCount();
}

QString TStatement::ParameterName(int index) const
{
    return FCursor->ParameterName(index);
}

void TStatement::Bind(int index, const TValue& value)
{
    FCursor->Bind(index, value);
}

void TStatement::Bind(const QString& name, const TValue& value)
{
    const int index = FCursor->ParameterIndex(name);
    // A cursor returns 0 for an unknown name. That becomes an error here, so nothing is bound to
    // index 0.
    if (index == 0)
        throw TDbError(u"Unknown parameter %1"_s.arg(name));
    Bind(index, value);
}

void TStatement::Reset()
{
    FCursor->Reset();
}

bool TStatement::Step()
{
    return FCursor->Step();
}

// Steps to the end, discarding any rows, and then reports the change count of the last write.
qint64 TStatement::Execute()
{
    while (Step()) {
    }
    return FCursor->Changes();
}

bool TStatement::Writes() const
{
    return FCursor->Writes();
}

int TStatement::ColumnCount() const
{
    return FCursor->ColumnCount();
}

QString TStatement::ColumnName(int index) const
{
    return FCursor->ColumnName(index);
}

bool TStatement::IsNull(int index) const
{
    return FCursor->Storage(index) == TCellStorage::Null;
}

qint64 TStatement::Int(int index) const
{
    return FCursor->Int(index);
}

double TStatement::Float(int index) const
{
    return FCursor->Float(index);
}

QString TStatement::Text(int index) const
{
    return QString::fromUtf8(FCursor->Utf8(index));
}

// The pattern takes the leading word and an optional width in brackets: "TEXT(10)" gives Text with
// width 10, and "varchar" gives Text with width 255. The base is upper-cased before comparing. An
// unknown word or an empty declaration falls to Text.
TColumn ColumnFromDeclType(const QString& name, const QString& declType)
{
    static const QRegularExpression withWidth(u"^\\s*(\\w+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?"_s);
    TColumn column;
    column.Name = name;
    const auto match = withWidth.match(declType);
    const QString base = match.captured(1).toUpper();
    if (base == u"SMALLINT" || base == u"BYTE")
        column.Type = TFieldType::Small;
    else if (base == u"INTEGER" || base == u"INT" || base == u"LONG")
        column.Type = TFieldType::Int;
    else if (base == u"BIT" || base == u"BOOLEAN" || base == u"YESNO")
        column.Type = TFieldType::Bool;
    else if (base == u"DOUBLE" || base == u"FLOAT" || base == u"REAL" || base == u"CURRENCY")
        column.Type = TFieldType::Float;
    else if (base == u"DATETIME" || base == u"DATE")
        column.Type = TFieldType::DateTime;
    else if (base == u"MEMO" || base == u"LONGTEXT")
        column.Type = TFieldType::Memo;
    else if (base == u"BLOB" || base == u"IMAGE" || base == u"LONGBINARY")
        column.Type = TFieldType::Blob;
    else {
        column.Type = TFieldType::Text;
        column.Width = match.captured(2).isEmpty() ? 255 : match.captured(2).toInt();
    }
    return column;
}

// A column with no declared type, such as an expression, gets Null, which Value and FetchAll read
// as "type it from the stored values".
TColumn TStatement::Column(int index) const
{
    const QString decl = FCursor->DeclaredType(index);
    if (!decl.isEmpty())
        return ColumnFromDeclType(ColumnName(index), decl);
    TColumn column;
    column.Name = ColumnName(index);
    column.Type = TFieldType::Null; // decided from the values
    return column;
}

TValue TStatement::Value(int index) const
{
    const QString decl = FCursor->DeclaredType(index);
    return Value(index, decl.isEmpty() ? TFieldType::Null : ColumnFromDeclType({}, decl).Type);
}

TValue TStatement::Value(int index, TFieldType type) const
{
    const TCellStorage storage = FCursor->Storage(index);
    if (storage == TCellStorage::Null)
        return TValue::Null(type);
    switch (type) {
    case TFieldType::Text:
        return TValue::Text(Text(index));
    case TFieldType::Memo:
        return TValue::Memo(Text(index));
    case TFieldType::Small:
        return TValue::Small(static_cast<qint16>(Int(index)));
    case TFieldType::Int:
        return TValue::Int(static_cast<qint32>(Int(index)));
    case TFieldType::Bool:
        // Reading through Float makes any nonzero stored number true, including Jet's -1 and 0.5.
        return TValue::Bool(Float(index) != 0.0);
    case TFieldType::Float:
        return TValue::Float(Float(index));
    case TFieldType::DateTime:
        return TValue::DateTime(Float(index));
    case TFieldType::Blob:
        return TValue::Blob(FCursor->Blob(index));
    case TFieldType::Null:
        break;
    }
    // A computed column: typed by what the store holds.
    switch (storage) {
    case TCellStorage::Integer: {
        const qint64 value = Int(index);
        if (value >= std::numeric_limits<qint32>::min() &&
            value <= std::numeric_limits<qint32>::max())
            return TValue::Int(static_cast<qint32>(value));
        return TValue::Float(static_cast<double>(value));
    }
    case TCellStorage::Float:
        return TValue::Float(Float(index));
    case TCellStorage::Blob:
        return TValue::Blob(FCursor->Blob(index));
    default:
        return TValue::Text(Text(index));
    }
}

namespace {
// The type a computed column gets once all its values are known.
TFieldType Widen(TFieldType sofar, TFieldType next)
{
    // Nulls leave the type as it is. Int and Float meet at Float, and any other mix falls to Text:
    // Int, Null, Float gives Float, while Int then Blob gives Text.
    if (next == TFieldType::Null || sofar == next)
        return sofar;
    if (sofar == TFieldType::Null)
        return next;
    if ((sofar == TFieldType::Int && next == TFieldType::Float) ||
        (sofar == TFieldType::Float && next == TFieldType::Int))
        return TFieldType::Float;
    return TFieldType::Text;
}

TValue Convert(const TValue& value, TFieldType type)
{
    // Only the changes Widen can cause need work: Int to Float, or anything to Text. A null stays
    // null but takes the column's type.
    if (value.Type() == type)
        return value;
    if (value.IsNull())
        return TValue::Null(type);
    switch (type) {
    case TFieldType::Float:
        return TValue::Float(value.AsFloat());
    case TFieldType::Text:
        return TValue::Text(value.AsString());
    default:
        return value;
    }
}
} // namespace

// Columns are typed before stepping, so each cell is read as its column's type. Computed columns
// are typed after all rows, and their cells are converted in a second pass. One with no rows or
// only nulls becomes Text with width 255.
TResultSet TStatement::FetchAll()
{
    TResultSet result;
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i)
        result.Columns.append(Column(i));
    QList<int> computed;
    for (int i = 0; i < count; ++i)
        if (result.Columns[i].Type == TFieldType::Null)
            computed.append(i);
    while (Step()) {
        TRow row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(Value(i, result.Columns[i].Type));
        result.Rows.append(std::move(row));
    }
    for (int i : computed) {
        TFieldType type = TFieldType::Null;
        for (const auto& row : result.Rows)
            type = Widen(type, row[i].Type());
        if (type == TFieldType::Null)
            type = TFieldType::Text;
        result.Columns[i].Type = type;
        if (type == TFieldType::Text)
            result.Columns[i].Width = 255;
        for (auto& row : result.Rows)
            row[i] = Convert(row[i], type);
    }
    return result;
}

namespace {
// Uses the same 32-bit rule as Value, so EncodeRows types computed columns as FetchAll does.
TFieldType StorageType(TCellStorage storage, qint64 integer)
{
    switch (storage) {
    case TCellStorage::Integer:
        return integer >= std::numeric_limits<qint32>::min() &&
                       integer <= std::numeric_limits<qint32>::max()
                   ? TFieldType::Int
                   : TFieldType::Float;
    case TCellStorage::Float:
        return TFieldType::Float;
    case TCellStorage::Blob:
        return TFieldType::Blob;
    case TCellStorage::Text:
        return TFieldType::Text;
    case TCellStorage::Null:
        break;
    }
    return TFieldType::Null;
}
} // namespace

// Cells are written before a computed column's type is known, so each keeps the CBOR type of its
// own storage. For example, 3 stays a CBOR integer in a column that ends up Float.
QByteArray TStatement::EncodeRows(QList<TColumn>* columns)
{
    const int count = ColumnCount();
    columns->clear();
    for (int i = 0; i < count; ++i)
        columns->append(Column(i));
    QList<TFieldType> computed(count, TFieldType::Null);
    TStoreCursor& cursor = *FCursor;
    QByteArray bytes;
    // The writer appends to bytes as it goes. The outer array has no length because the row count
    // is unknown; each row array carries its cell count.
    QCborStreamWriter writer(&bytes);
    writer.startArray();
    while (Step()) {
        writer.startArray(static_cast<quint64>(count));
        for (int i = 0; i < count; ++i) {
            const TCellStorage storage = cursor.Storage(i);
            if (storage == TCellStorage::Null) {
                writer.append(nullptr);
                continue;
            }
            switch ((*columns)[i].Type) {
            case TFieldType::Text:
            case TFieldType::Memo: {
                const QByteArrayView text = cursor.Utf8(i);
                writer.appendTextString(text.data(), text.size());
                break;
            }
            case TFieldType::Small:
            case TFieldType::Int:
                writer.append(cursor.Int(i));
                break;
            case TFieldType::Bool:
                // Written as a CBOR boolean; any nonzero stored number is true.
                writer.append(cursor.Float(i) != 0.0);
                break;
            case TFieldType::Float:
            case TFieldType::DateTime:
                writer.append(cursor.Float(i));
                break;
            case TFieldType::Blob: {
                const QByteArray blob = cursor.Blob(i);
                writer.appendByteString(blob.constData(), blob.size());
                break;
            }
            case TFieldType::Null: {
                // A computed column: written as the store holds it, typed once all rows are
                // seen.
                const qint64 integer = storage == TCellStorage::Integer ? cursor.Int(i) : 0;
                computed[i] = Widen(computed[i], StorageType(storage, integer));
                if (storage == TCellStorage::Integer) {
                    writer.append(integer);
                } else if (storage == TCellStorage::Float) {
                    writer.append(cursor.Float(i));
                } else if (storage == TCellStorage::Blob) {
                    const QByteArray blob = cursor.Blob(i);
                    writer.appendByteString(blob.constData(), blob.size());
                } else {
                    const QByteArrayView text = cursor.Utf8(i);
                    writer.appendTextString(text.data(), text.size());
                }
                break;
            }
            }
        }
        writer.endArray();
    }
    writer.endArray();
    // Types the computed columns from what the rows held, with the same fallback to Text and width
    // 255 as FetchAll.
    for (int i = 0; i < count; ++i) {
        TColumn& column = (*columns)[i];
        if (column.Type != TFieldType::Null)
            continue;
        column.Type = computed[i] == TFieldType::Null ? TFieldType::Text : computed[i];
        if (column.Type == TFieldType::Text)
            column.Width = 255;
    }
    return bytes;
}
