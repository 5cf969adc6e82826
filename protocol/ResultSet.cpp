#include "ResultSet.h"

#include "Messages.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString DirNames[] = {Msg::DirIn, Msg::DirOut, Msg::DirInOut, Msg::DirResult};

const TValue& NullValue()
{
    static const TValue null;
    return null;
}
} // namespace

QCborMap TParam::ToCbor() const
{
    QCborMap map;
    map.insert(Msg::Name, Name);
    map.insert(Msg::Value, Value.ToTypedCbor());
    if (Dir != TParamDir::In)
        map.insert(Msg::Dir, DirNames[static_cast<int>(Dir)]);
    return map;
}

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
    if (index < 0 || row < 0 || row >= Rows.size() || index >= Rows[row].size())
        return NullValue();
    return Rows[row][index];
}

void TResultSet::WriteTo(QCborMap& message) const
{
    if (!Columns.isEmpty()) {
        QCborArray columns;
        for (const auto& column : Columns) {
            QCborMap entry;
            entry.insert(Msg::Name, column.Name);
            entry.insert(Msg::ColType, static_cast<int>(column.Type));
            if (column.Width > 0)
                entry.insert(Msg::Width, column.Width);
            columns.append(entry);
        }
        message.insert(Msg::Columns, columns);
        QCborArray rows;
        for (const auto& row : Rows) {
            QCborArray cells;
            for (const auto& cell : row)
                cells.append(cell.ToCbor());
            rows.append(cells);
        }
        message.insert(Msg::Rows, rows);
    }
    if (!OutParams.isEmpty())
        message.insert(Msg::Out, ParamsToCbor(OutParams));
    if (RowsAffected >= 0)
        message.insert(Msg::Affected, RowsAffected);
}

TResultSet TResultSet::ReadFrom(const QCborMap& message)
{
    TResultSet result;
    for (const auto& entry : message.value(Msg::Columns).toArray()) {
        const QCborMap map = entry.toMap();
        TColumn column;
        column.Name = map.value(Msg::Name).toString();
        const qint64 type = map.value(Msg::ColType).toInteger();
        column.Type = (type >= 0 && type <= static_cast<int>(TFieldType::Blob))
                          ? static_cast<TFieldType>(type)
                          : TFieldType::Text;
        column.Width = static_cast<int>(map.value(Msg::Width).toInteger());
        result.Columns.append(column);
    }
    const QCborArray rows = message.value(Msg::Rows).toArray();
    result.Rows.reserve(rows.size());
    for (const auto& entry : rows) {
        const QCborArray cells = entry.toArray();
        TRow row;
        row.reserve(result.Columns.size());
        for (int i = 0; i < result.Columns.size(); ++i)
            row.append(TValue::FromCbor(cells.at(i), result.Columns[i].Type));
        result.Rows.append(row);
    }
    ParamsFromCbor(message.value(Msg::Out), &result.OutParams);
    result.RowsAffected = message.value(Msg::Affected).toInteger(-1);
    return result;
}
