/*
 * Converts parameters and result sets to and from the CBOR the protocol carries. Parameters go
 * through QCborMap values, while a result frame is built partly by hand: the rows are streamed
 * once into a byte block, and ResultFrame writes the map head and keys itself so that block is
 * copied into the frame without being parsed again. Decode reads a result body with a streaming
 * reader, typing each cell by the columns read before it, and refuses a body that repeats a
 * section or gives rows before columns. Lookups of parameters and columns by name ignore case.
 */
#include "protocol/ResultSet.h"

#include "protocol/CborText.h"
#include "protocol/Frame.h"
#include "protocol/Messages.h"

#include <QCborStreamWriter>

using namespace Qt::Literals::StringLiterals;

namespace {
// Indexed by TParamDir's integer value in both directions, so this order and the enum's must
// agree.
const QString DirNames[] = {Msg::DirIn, Msg::DirOut, Msg::DirInOut, Msg::DirResult};

// Lets Value return a reference even for a missing row or column.
const TValue& NullValue()
{
    static const TValue null;
    return null;
}
} // namespace

// The direction is written only when it is not In; FromCbor reads a missing direction back as In.
QCborMap TParam::ToCbor() const
{
    QCborMap map;
    map.insert(Msg::Name, Name);
    map.insert(Msg::Value, Value.ToTypedCbor());
    if (Dir != TParamDir::In)
        map.insert(Msg::Dir, DirNames[static_cast<int>(Dir)]);
    return map;
}

// A non-map or an unknown direction still yields a param, with Dir left at its default, but *ok is
// set false.
TParam TParam::FromCbor(const QCborValue& value, bool* ok)
{
    TParam param;
    bool valid = value.isMap();
    const QCborMap map = value.toMap();
    param.Name = map.value(Msg::Name).toString();
    bool valueOk = false;
    param.Value = TValue::FromTypedCbor(map.value(Msg::Value), &valueOk);
    valid = valid && valueOk;
    const QString dir = map.value(Msg::Dir).toString(Msg::DirIn);
    bool dirOk = false;
    for (int i = 0; i < 4; ++i) {
        if (dir == DirNames[i]) {
            param.Dir = static_cast<TParamDir>(i);
            dirOk = true;
        }
    }
    if (ok)
        *ok = valid && dirOk;
    return param;
}

QCborArray ParamsToCbor(const TParamList& params)
{
    QCborArray array;
    for (const auto& param : params)
        array.append(param.ToCbor());
    return array;
}

// Absent or null means no params and succeeds. A bad entry stops with false and leaves the entries
// read so far, the bad one included, in *params.
bool ParamsFromCbor(const QCborValue& value, TParamList* params)
{
    params->clear();
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray())
        return false;
    for (const auto& entry : value.toArray()) {
        bool ok = false;
        params->append(TParam::FromCbor(entry, &ok));
        if (!ok)
            return false;
    }
    return true;
}

const TParam* FindParam(const TParamList& params, const QString& name)
{
    for (const auto& param : params)
        if (param.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

// -1 for an unknown name, which Value turns into the shared null.
int TResultSet::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TValue& TResultSet::Value(int row, const QString& column) const
{
    const int index = ColumnIndex(column);
    // Rows shorter than the column list are allowed: a cell past a row's end reads as null too.
    if (index < 0 || row < 0 || row >= Rows.size() || index >= Rows[row].size())
        return NullValue();
    return Rows[row][index];
}

namespace {
// Cells are written untagged: the column type, sent once with the columns, tells the reader how to
// take them, so Float and DateTime cells look the same on the wire.
void AppendValue(QCborStreamWriter& writer, const TValue& value)
{
    if (value.IsNull()) {
        writer.append(nullptr);
        return;
    }
    switch (value.Type()) {
    case TFieldType::Text:
    case TFieldType::Memo:
        writer.append(QStringView(value.Raw().toString()));
        break;
    case TFieldType::Small:
    case TFieldType::Int:
        writer.append(value.AsInteger());
        break;
    case TFieldType::Bool:
        writer.append(value.AsBool());
        break;
    case TFieldType::Float:
    case TFieldType::DateTime:
        writer.append(value.AsFloat());
        break;
    case TFieldType::Blob:
        writer.append(value.AsBlob());
        break;
    case TFieldType::Null:
        writer.append(nullptr);
        break;
    }
}

// A cell of a column of the given type, read straight from the stream; false when the
// stream breaks off or is malformed.
bool ReadValue(QCborStreamReader& reader, TFieldType type, TValue* value)
{
    *value = TValue::Null(type);
    // A string is a Memo only in a Memo column; in any other column, numeric ones included, it
    // becomes Text.
    if (reader.isString()) {
        QString text;
        if (!ReadCborText(reader, &text))
            return false;
        *value = type == TFieldType::Memo ? TValue::Memo(text) : TValue::Text(text);
        return true;
    }
    if (reader.isByteArray()) {
        QByteArray bytes;
        auto chunk = reader.readByteArray();
        // A byte string may arrive in chunks; reading goes on while the status is Ok, and only
        // EndOfString means it ended properly.
        while (chunk.status == QCborStreamReader::Ok) {
            bytes += chunk.data;
            chunk = reader.readByteArray();
        }
        *value = TValue::Blob(bytes);
        return chunk.status == QCborStreamReader::EndOfString;
    }
    // In text columns numbers become their text; doubles keep 15 significant digits, so 0.1 reads
    // back as "0.1".
    const bool textual = type == TFieldType::Text || type == TFieldType::Memo;
    if (reader.isInteger()) {
        const qint64 number = reader.toInteger();
        *value = textual ? TValue::Text(QString::number(number))
                         : TValue::FromCbor(QCborValue(number), type);
    } else if (reader.isDouble()) {
        *value = textual ? TValue::Text(QString::number(reader.toDouble(), 'g', 15))
                         : TValue::FromCbor(QCborValue(reader.toDouble()), type);
    } else if (reader.isFloat()) {
        *value = TValue::FromCbor(QCborValue(static_cast<double>(reader.toFloat())), type);
    } else if (reader.isBool()) {
        *value = TValue::FromCbor(QCborValue(reader.toBool()), type);
    }
    // Any other item, such as null, a map or an array, keeps the typed null set above and is
    // skipped.
    return reader.next();
}

// Each loop below stops at the first error: a reader that has failed does not advance, so
// a truncated frame would otherwise keep it going for ever.
bool ReadColumns(QCborStreamReader& reader, QList<TColumn>* columns)
{
    if (!reader.isArray() || !reader.enterContainer())
        return false;
    QString key;
    while (reader.hasNext()) {
        if (!reader.isMap() || !reader.enterContainer())
            return false;
        TColumn column;
        while (reader.hasNext()) {
            if (!ReadCborText(reader, &key))
                return false;
            // ReadCborText already moves past the name, hence continue rather than next() below.
            if (key == Msg::Name && reader.isString()) {
                if (!ReadCborText(reader, &column.Name))
                    return false;
                continue;
            }
            if (key == Msg::ColType && reader.isInteger()) {
                const qint64 type = reader.toInteger();
                // A type code outside 0..Blob, such as 99 or -1, becomes Text; keys unknown or
                // with a value of the wrong kind are skipped.
                column.Type = (type >= 0 && type <= static_cast<int>(TFieldType::Blob))
                                  ? static_cast<TFieldType>(type)
                                  : TFieldType::Text;
            } else if (key == Msg::Width && reader.isInteger()) {
                column.Width = static_cast<int>(reader.toInteger());
            }
            if (!reader.next())
                return false;
        }
        if (!reader.leaveContainer())
            return false;
        columns->append(column);
    }
    return reader.leaveContainer();
}

bool ReadRows(QCborStreamReader& reader, const QList<TColumn>& columns, QList<TRow>* rows)
{
    if (!reader.isArray())
        return false;
    // Capped at 2^20 rows so a length claimed by the stream cannot force a huge allocation before
    // any row is read.
    if (reader.isLengthKnown())
        rows->reserve(static_cast<qsizetype>(qMin<quint64>(reader.length(), 1u << 20)));
    if (!reader.enterContainer())
        return false;
    while (reader.hasNext()) {
        if (!reader.isArray() || !reader.enterContainer())
            return false;
        TRow row;
        row.reserve(columns.size());
        // Each row gets exactly one cell per column: missing trailing cells stay typed nulls and
        // extra cells are skipped below.
        for (const auto& column : columns) {
            TValue value = TValue::Null(column.Type);
            if (reader.hasNext() && !ReadValue(reader, column.Type, &value))
                return false;
            row.append(std::move(value));
        }
        while (reader.hasNext()) {
            if (!reader.next())
                return false;
        }
        if (!reader.leaveContainer())
            return false;
        rows->append(std::move(row));
    }
    return reader.leaveContainer();
}
} // namespace

QByteArray TResultSet::EncodeFrame(qint64 id) const
{
    QByteArray rows;
    // Without columns no rows are written even if Rows is not empty; the frame then carries type
    // and id, plus out params and the affected count when present.
    if (!Columns.isEmpty()) {
        QCborStreamWriter writer(&rows);
        writer.startArray(static_cast<quint64>(Rows.size()));
        for (const auto& row : Rows) {
            writer.startArray(static_cast<quint64>(row.size()));
            for (const auto& cell : row)
                AppendValue(writer, cell);
            writer.endArray();
        }
        writer.endArray();
    }
    return ResultFrame(id, Columns, rows, RowsAffected, OutParams);
}

bool TResultSet::Decode(const QByteArray& body, TResultSet* result)
{
    *result = TResultSet();
    QCborStreamReader reader(body);
    if (!reader.isMap() || !reader.enterContainer())
        return false;
    QString key;
    // The rows are read by the columns before them: columns given twice, or after the rows,
    // would leave rows of other lengths than the columns.
    bool columns = false;
    bool rows = false;
    bool outParams = false;
    while (reader.hasNext()) {
        if (!ReadCborText(reader, &key))
            return false;
        if (key == Msg::Columns) {
            if (columns || rows || !ReadColumns(reader, &result->Columns))
                return false;
            columns = true;
        } else if (key == Msg::Rows) {
            if (rows || !ReadRows(reader, result->Columns, &result->Rows))
                return false;
            rows = true;
        } else if (key == Msg::Out) {
            if (outParams)
                return false;
            outParams = true;
            // Out params are read whole as one value, then checked by ParamsFromCbor.
            const QCborValue out = QCborValue::fromCbor(reader);
            if (reader.lastError() != QCborError::NoError ||
                !ParamsFromCbor(out, &result->OutParams))
                return false;
        } else if (key == Msg::Affected && reader.isInteger()) {
            result->RowsAffected = reader.toInteger();
            if (!reader.next())
                return false;
        } else if (!reader.next()) {
            return false;
        }
    }
    return reader.leaveContainer() && reader.lastError() == QCborError::NoError;
}

namespace {
// The few CBOR items the frame's envelope needs, written by hand so the rows, already
// encoded, go in without being read again.
void AppendHead(QByteArray& out, quint8 major, quint64 value)
{
    // The shortest head: the major type in the top three bits and, below 24, the value in the low
    // five. Larger values use info 24 to 27 followed by 1, 2, 4 or 8 big-endian bytes; major 3
    // with length 300 gives 0x79 0x01 0x2C.
    const char type = static_cast<char>(major << 5);
    if (value < 24) {
        out.append(static_cast<char>(type | static_cast<char>(value)));
        return;
    }
    int bytes = 8;
    char info = 27;
    if (value <= 0xFF) {
        bytes = 1;
        info = 24;
    } else if (value <= 0xFFFF) {
        bytes = 2;
        info = 25;
    } else if (value <= 0xFFFFFFFFu) {
        bytes = 4;
        info = 26;
    }
    out.append(static_cast<char>(type | info));
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

void AppendText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    AppendHead(out, 3, static_cast<quint64>(utf8.size()));
    out.append(utf8);
}

void AppendInteger(QByteArray& out, qint64 value)
{
    // CBOR stores a negative n as major type 1 with -1-n, so -1 is 0x20 and -25 is 0x38 0x18.
    if (value >= 0)
        AppendHead(out, 0, static_cast<quint64>(value));
    else
        AppendHead(out, 1, static_cast<quint64>(-1 - value));
}
} // namespace

QByteArray ResultFrame(qint64 id, const QList<TColumn>& columns, const QByteArray& rowsCbor,
                       qint64 affected, const TParamList& outParams)
{
    // Room for the frame header comes first; Frame::SetLength is called on the finished frame.
    QByteArray frame(Frame::HeaderSize, '\0');
    const bool hasRows = !columns.isEmpty();
    // The count must equal the pairs appended below: type and id always, columns and rows
    // together, out params and affected only when present. Rows, no out params and affected 3 give
    // 5.
    AppendHead(frame, 5,
               2 + (hasRows ? 2 : 0) + (outParams.isEmpty() ? 0 : 1) + (affected >= 0 ? 1 : 0));
    AppendText(frame, Msg::Type);
    AppendText(frame, Msg::Result);
    AppendText(frame, Msg::Id);
    AppendInteger(frame, id);
    if (hasRows) {
        QCborArray list;
        for (const auto& column : columns) {
            QCborMap entry;
            entry.insert(Msg::Name, column.Name);
            entry.insert(Msg::ColType, static_cast<int>(column.Type));
            if (column.Width > 0)
                entry.insert(Msg::Width, column.Width);
            list.append(entry);
        }
        AppendText(frame, Msg::Columns);
        // Columns are few, so they go through QCborValue; only the rows use the pre-encoded block.
        frame.append(QCborValue(list).toCbor());
        AppendText(frame, Msg::Rows);
        // Appended untouched, so rowsCbor must be one complete CBOR item, as EncodeFrame writes
        // it.
        frame.append(rowsCbor);
    }
    if (!outParams.isEmpty()) {
        AppendText(frame, Msg::Out);
        frame.append(QCborValue(ParamsToCbor(outParams)).toCbor());
    }
    if (affected >= 0) {
        AppendText(frame, Msg::Affected);
        AppendInteger(frame, affected);
    }
    Frame::SetLength(frame);
    return frame;
}
