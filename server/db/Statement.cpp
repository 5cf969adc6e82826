#include "server/db/Statement.h"

#include "server/db/Database.h"
#include "server/db/DbError.h"

#include <QCborStreamWriter>
#include <QRegularExpression>
#include <limits>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

TStatement::TStatement(TDatabase& db, const QString& sql)
    : FDb(db)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), text.constData(), static_cast<int>(text.size()), &FStmt,
                           &tail) != SQLITE_OK) {
        const QString message = db.LastError();
        const int code = db.LastErrorCode();
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw TDbError(message, code);
    }
    if (!FStmt)
        throw TDbError(u"The statement is empty"_s);
    const QByteArray rest = QByteArray(tail).trimmed();
    if (!rest.isEmpty() && rest != ";") {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw TDbError(u"Characters found after end of SQL statement."_s);
    }
}

TStatement::~TStatement()
{
    sqlite3_finalize(FStmt);
}

void TStatement::Fail() const
{
    throw TDbError(FDb.LastError(), FDb.LastErrorCode());
}

int TStatement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(FStmt);
}

QString TStatement::ParameterName(int index) const
{
    const char* name = sqlite3_bind_parameter_name(FStmt, index);
    if (!name)
        return {};
    return QString::fromUtf8(name + 1);
}

void TStatement::Bind(int index, const TValue& value)
{
    int rc = SQLITE_OK;
    if (value.IsNull()) {
        rc = sqlite3_bind_null(FStmt, index);
    } else {
        switch (value.Type()) {
        case TFieldType::Text:
        case TFieldType::Memo: {
            const QByteArray text = value.AsString().toUtf8();
            rc = sqlite3_bind_text(FStmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case TFieldType::Small:
        case TFieldType::Int:
        case TFieldType::Bool: // AsInteger gives Jet's -1 for True
            rc = sqlite3_bind_int64(FStmt, index, value.AsInteger());
            break;
        case TFieldType::Float:
        case TFieldType::DateTime:
            rc = sqlite3_bind_double(FStmt, index, value.AsFloat());
            break;
        case TFieldType::Blob: {
            const QByteArray bytes = value.AsBlob();
            rc = sqlite3_bind_blob64(FStmt, index, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case TFieldType::Null:
            rc = sqlite3_bind_null(FStmt, index);
            break;
        }
    }
    if (rc != SQLITE_OK)
        Fail();
}

void TStatement::Bind(const QString& name, const TValue& value)
{
    const QByteArray key = (u':' + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(FStmt, key.constData());
    if (index == 0)
        throw TDbError(u"Unknown parameter %1"_s.arg(name));
    Bind(index, value);
}

void TStatement::Reset()
{
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

bool TStatement::Step()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail();
}

qint64 TStatement::Execute()
{
    while (Step()) {
    }
    return FDb.Changes();
}

int TStatement::ColumnCount() const
{
    return sqlite3_column_count(FStmt);
}

QString TStatement::ColumnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(FStmt, index));
}

bool TStatement::IsNull(int index) const
{
    return sqlite3_column_type(FStmt, index) == SQLITE_NULL;
}

qint64 TStatement::Int(int index) const
{
    return sqlite3_column_int64(FStmt, index);
}

double TStatement::Float(int index) const
{
    return sqlite3_column_double(FStmt, index);
}

QString TStatement::Text(int index) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(FStmt, index));
}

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

TColumn TStatement::Column(int index) const
{
    const char* decl = sqlite3_column_decltype(FStmt, index);
    if (decl)
        return ColumnFromDeclType(ColumnName(index), QString::fromUtf8(decl));
    TColumn column;
    column.Name = ColumnName(index);
    column.Type = TFieldType::Null; // decided from the values
    return column;
}

TValue TStatement::Value(int index) const
{
    const char* decl = sqlite3_column_decltype(FStmt, index);
    return Value(index,
                 decl ? ColumnFromDeclType({}, QString::fromUtf8(decl)).Type : TFieldType::Null);
}

TValue TStatement::Value(int index, TFieldType type) const
{
    const int storage = sqlite3_column_type(FStmt, index);
    if (storage == SQLITE_NULL)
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
        return TValue::Bool(Float(index) != 0.0);
    case TFieldType::Float:
        return TValue::Float(Float(index));
    case TFieldType::DateTime:
        return TValue::DateTime(Float(index));
    case TFieldType::Blob: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, index));
        return TValue::Blob(QByteArray(data, sqlite3_column_bytes(FStmt, index)));
    }
    case TFieldType::Null:
        break;
    }
    // A computed column: typed by what SQLite holds.
    switch (storage) {
    case SQLITE_INTEGER: {
        const qint64 value = Int(index);
        if (value >= std::numeric_limits<qint32>::min() &&
            value <= std::numeric_limits<qint32>::max())
            return TValue::Int(static_cast<qint32>(value));
        return TValue::Float(static_cast<double>(value));
    }
    case SQLITE_FLOAT:
        return TValue::Float(Float(index));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, index));
        return TValue::Blob(QByteArray(data, sqlite3_column_bytes(FStmt, index)));
    }
    default:
        return TValue::Text(Text(index));
    }
}

namespace {
// The type a computed column gets once all its values are known.
TFieldType Widen(TFieldType sofar, TFieldType next)
{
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
TFieldType StorageType(int storage, qint64 integer)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return integer >= std::numeric_limits<qint32>::min() &&
                       integer <= std::numeric_limits<qint32>::max()
                   ? TFieldType::Int
                   : TFieldType::Float;
    case SQLITE_FLOAT:
        return TFieldType::Float;
    case SQLITE_BLOB:
        return TFieldType::Blob;
    case SQLITE_TEXT:
        return TFieldType::Text;
    default:
        return TFieldType::Null;
    }
}
} // namespace

QByteArray TStatement::EncodeRows(QList<TColumn>* columns)
{
    const int count = ColumnCount();
    columns->clear();
    for (int i = 0; i < count; ++i)
        columns->append(Column(i));
    QList<TFieldType> computed(count, TFieldType::Null);
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startArray();
    while (Step()) {
        writer.startArray(static_cast<quint64>(count));
        for (int i = 0; i < count; ++i) {
            const int storage = sqlite3_column_type(FStmt, i);
            if (storage == SQLITE_NULL) {
                writer.append(nullptr);
                continue;
            }
            switch ((*columns)[i].Type) {
            case TFieldType::Text:
            case TFieldType::Memo: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, i));
                writer.appendTextString(text, sqlite3_column_bytes(FStmt, i));
                break;
            }
            case TFieldType::Small:
            case TFieldType::Int:
                writer.append(static_cast<qint64>(sqlite3_column_int64(FStmt, i)));
                break;
            case TFieldType::Bool:
                writer.append(sqlite3_column_double(FStmt, i) != 0.0);
                break;
            case TFieldType::Float:
            case TFieldType::DateTime:
                writer.append(sqlite3_column_double(FStmt, i));
                break;
            case TFieldType::Blob:
                writer.appendByteString(static_cast<const char*>(sqlite3_column_blob(FStmt, i)),
                                        sqlite3_column_bytes(FStmt, i));
                break;
            case TFieldType::Null: {
                // A computed column: written as SQLite holds it, typed once all rows are seen.
                const qint64 integer = sqlite3_column_int64(FStmt, i);
                const TFieldType type = StorageType(storage, integer);
                computed[i] = Widen(computed[i], type);
                if (storage == SQLITE_INTEGER)
                    writer.append(integer);
                else if (storage == SQLITE_FLOAT)
                    writer.append(sqlite3_column_double(FStmt, i));
                else if (storage == SQLITE_BLOB)
                    writer.appendByteString(static_cast<const char*>(sqlite3_column_blob(FStmt, i)),
                                            sqlite3_column_bytes(FStmt, i));
                else
                    writer.appendTextString(
                        reinterpret_cast<const char*>(sqlite3_column_text(FStmt, i)),
                        sqlite3_column_bytes(FStmt, i));
                break;
            }
            }
        }
        writer.endArray();
    }
    writer.endArray();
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
