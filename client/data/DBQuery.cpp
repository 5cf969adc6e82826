/*
 * Runs a dataset against a server connection: the statement, a server method or a metadata request
 * goes out with its parameters through the connection's protocol client, and the whole answer is
 * loaded into in-memory rows with a cursor over them. Fetch picks the request by mode, Load takes
 * the output parameters, columns and rows and appends the calculated columns, and Unload empties
 * everything; Open, Close and Refresh are built from these. The cursor moves through SetCursor,
 * which signals only on a real move. Every signal goes through the Notify methods, so
 * DisableControls can fold them into one DataReset. Protocol errors are rethrown as TDBError with
 * the server's message.
 */
#include "client/data/DBQuery.h"

#include "client/data/DBConnection.h"
#include "client/data/FieldValue.h"
#include "client/data/SqlParams.h"
#include "protocol/ProtocolClient.h"
#include "protocol/ProtocolError.h"

#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString NotConnected = u"No Socket! or Socket Not Active"_s;

// Every direction other than In counts as output.
bool IsOutput(TParamDir dir)
{
    return dir != TParamDir::In;
}
} // namespace

TDBQuery::TDBQuery(TDBConnection* connection, QObject* parent)
    : QObject(parent)
    , FConnection(connection)
{}

TDBQuery::~TDBQuery() = default;

void TDBQuery::SetConnection(TDBConnection* connection)
{
    // The same connection is a no-op, so an open dataset stays open; any other connection closes
    // first, so loaded rows never outlive the connection that fetched them.
    if (connection == FConnection)
        return;
    Close();
    FConnection = connection;
}

TProtocolClient& TDBQuery::Channel() const
{
    if (!FConnection)
        throw TDBError(NotConnected);
    return FConnection->Client();
}

// --- statement and parameters ---

void TDBQuery::SetSql(const QStringList& lines)
{
    Close();
    FSql = lines;
    ParseSql();
}

void TDBQuery::ClearSql()
{
    Close();
    FSql.clear();
    ParseSql();
}

void TDBQuery::AddSql(const QString& line)
{
    Close();
    FSql.append(line);
    ParseSql();
}

// Rebuilds the parameter list in the order SqlParamNames gives the statement's names. A name
// already present (matched without regard to case) keeps its direction and value, a new one is In,
// and parameters the statement no longer names are dropped; e.g. A=5 and B with ":b and :c" become
// B (kept) and C (new).
void TDBQuery::ParseSql()
{
    // Parameters of a server method are the caller's; only SQL names its own.
    if (FMode != TQueryMode::Sql)
        return;
    QList<TDBParam> params;
    for (const auto& name : SqlParamNames(FSql)) {
        const TDBParam* kept = FindParam(name);
        params.append(kept ? *kept : TDBParam(name, TParamDir::In));
    }
    FParams = std::move(params);
}

void TDBQuery::SetServerMethod(const QString& name)
{
    Close();
    FServerMethod = name;
    FMetaData.clear();
    // An empty name returns to SQL mode, where ParseSql then rebuilds the list from the statement;
    // in server-method mode it returns early and the parameters stay.
    FMode = name.isEmpty() ? TQueryMode::Sql : TQueryMode::ServerMethod;
    FParams.removeIf([](const TDBParam& param) { return param.FFromAnswer; });
    ParseSql();
}

void TDBQuery::SetMetaDataRequest(const QString& what)
{
    Close();
    FMetaData = what;
    // Only one of method and metadata request is set at a time; SetServerMethod clears the other
    // the same way.
    FServerMethod.clear();
    FMode = what.isEmpty() ? TQueryMode::Sql : TQueryMode::MetaData;
    ParseSql();
}

TDBParam& TDBQuery::Param(int index)
{
    if (index < 0 || index >= FParams.size())
        throw TDBError(u"List index out of bounds (%1)"_s.arg(index));
    return FParams[index];
}

TDBParam* TDBQuery::FindParam(const QString& name)
{
    for (auto& param : FParams)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

TDBParam& TDBQuery::ParamByName(const QString& name)
{
    if (TDBParam* param = FindParam(name))
        return *param;
    throw TDBError(u"Parameter '%1' not found"_s.arg(name));
}

TDBParam& TDBQuery::AddParam(const QString& name, TParamDir dir)
{
    // Re-adding an existing name clears FFromAnswer, so SetServerMethod keeps it as declared; the
    // returned reference is valid only until FParams changes.
    if (TDBParam* param = FindParam(name)) {
        param->SetDir(dir);
        param->FFromAnswer = false;
        return *param;
    }
    FParams.append(TDBParam(name, dir));
    return FParams.last();
}

void TDBQuery::ClearParams()
{
    FParams.clear();
}

TParamList TDBQuery::WireParams() const
{
    TParamList params;
    params.reserve(FParams.size());
    for (const auto& param : FParams)
        params.append(TParam{param.Name(), param.Value(), param.Dir()});
    return params;
}

// The security module names its outputs by their position ("2"); a caller that declared an
// output at that position under another name still finds the value there.
TDBParam* TDBQuery::ParamNamedByPosition(const QString& name)
{
    // "2" selects index 2, but only for a caller-declared output there; non-numeric or
    // out-of-range names give nullptr.
    bool numeric = false;
    const int position = name.toInt(&numeric);
    if (!numeric || position < 0 || position >= FParams.size())
        return nullptr;
    TDBParam& param = FParams[position];
    return IsOutput(param.Dir()) && !param.FFromAnswer ? &param : nullptr;
}

void TDBQuery::TakeOutParams(const TParamList& answer)
{
    // Match by name first, then by position, else append an answer-added parameter (Out unless the
    // answer's own direction is already output). E.g. answer "2"=7 with A In, B In, C Out: no name
    // matches, position 2 is C, so C gets 7.
    for (const auto& out : answer) {
        TDBParam* param = FindParam(out.Name);
        if (!param)
            param = ParamNamedByPosition(out.Name);
        if (!param) {
            FParams.append(TDBParam(out.Name, IsOutput(out.Dir) ? out.Dir : TParamDir::Out));
            param = &FParams.last();
            param->FFromAnswer = true;
        }
        param->SetValue(out.Value);
    }
}

// --- opening and closing ---

TResultSet TDBQuery::Fetch()
{
    // Channel is called outside the try; its TDBError is not a TProtocolError and passes through
    // unchanged.
    TProtocolClient& client = Channel();
    try {
        switch (FMode) {
        case TQueryMode::ServerMethod:
            return client.CallMethod(FServerMethod, WireParams());
        case TQueryMode::MetaData:
            return client.Meta(FMetaData);
        case TQueryMode::Sql:
            break;
        }
        return client.Query(FSql, WireParams());
    } catch (const TProtocolError& error) {
        throw TDBError(error.Message());
    }
}

void TDBQuery::Open()
{
    // An active dataset is not reloaded here; Refresh does that.
    if (Active())
        return;
    Load(Fetch());
}

void TDBQuery::Load(TResultSet&& result)
{
    // Output parameters are taken first, so they are set before any signal goes out.
    TakeOutParams(result.OutParams);
    FColumns = std::move(result.Columns);
    // Calculated columns start at this index. The field cache is cleared because indexes may
    // differ from the previous load.
    FServerColumns = static_cast<int>(FColumns.size());
    FColumns.append(FCalculated);
    FFieldCache.clear();
    FRows = std::move(result.Rows);
    FRowIds.resize(FRows.size());
    // FNextRowId is never reset, so bookmarks from an earlier load match no new row.
    for (auto& id : FRowIds)
        id = FNextRowId++;
    const auto width = FColumns.size();
    // Short rows get typed Nulls up to the full width; this fills the calculated columns. E.g. 3
    // server columns plus 1 calculated column gives width 4, so each 3-value row gains one Null of
    // the calculated type.
    for (auto& row : FRows) {
        if (row.size() == width)
            continue;
        row.reserve(width);
        while (row.size() < width)
            row.append(TValue::Null(FColumns[row.size()].Type));
    }
    FState = TDatasetState::Browse;
    // FCurrent is set here, so SetCursor below sees no move and emits no CurrentChanged; the
    // DataReset covers the new position.
    FCurrent = FRows.isEmpty() ? -1 : 0;
    if (!FCalculated.isEmpty() && OnCalcFields)
        for (int row = 0; row < FRows.size(); ++row)
            CalcRow(row);
    SetCursor(FCurrent, true, FRows.isEmpty());
    NotifyReset();
}

void TDBQuery::Unload()
{
    // Statement, parameters, calculated definitions and FNextRowId survive; callers send the
    // notification.
    FState = TDatasetState::Inactive;
    FRows.clear();
    FRowIds.clear();
    FColumns.clear();
    FServerColumns = 0;
    FFieldCache.clear();
    FEditOriginal.clear();
    FEditChanged.clear();
    FCachedUpdates.clear();
    FCurrent = -1;
    FEof = true;
    FBof = true;
}

void TDBQuery::Close()
{
    // Closing an inactive dataset emits no DataReset.
    if (!Active())
        return;
    Unload();
    NotifyReset();
}

void TDBQuery::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDBQuery::Refresh()
{
    if (!Active()) {
        Open();
        return;
    }
    // A pending edit is posted or cancelled first. Kept cached changes would be lost by Unload, so
    // they block the refresh.
    CheckBrowseMode();
    if (!FCachedUpdates.isEmpty())
        throw TDBError(u"Must apply updates before refreshing data"_s);
    const int row = FCurrent;
    // One reset for the whole refresh, and a failed fetch leaves the rows as they were.
    TResultSet result = Fetch();
    // Unload, Load and MoveTo would each signal; disabling folds them into one DataReset, and the
    // guard re-enables even when Load or MoveTo throws.
    DisableControls();
    auto enable = qScopeGuard([this] { EnableControls(); });
    Unload();
    Load(std::move(result));
    // Load already leaves the cursor on row 0. Otherwise the old index is clamped: row 5 over 3
    // rows moves to 2.
    if (row > 0)
        MoveTo(qMin(row, RecordCount() - 1));
}

qint64 TDBQuery::ExecSql()
{
    TProtocolClient& client = Channel();
    TResultSet result;
    try {
        // Metadata mode is not special here and runs FSql through Exec. The rows and state are
        // left untouched.
        if (FMode == TQueryMode::ServerMethod)
            result = client.CallMethod(FServerMethod, WireParams());
        else
            result = client.Exec(FSql, WireParams());
    } catch (const TProtocolError& error) {
        throw TDBError(error.Message());
    }
    TakeOutParams(result.OutParams);
    // A negative count from the server is reported as 0.
    return qMax<qint64>(0, result.RowsAffected);
}

// --- calculated fields ---

void TDBQuery::AddCalculatedField(const QString& name, TFieldType type, int size)
{
    // Takes effect at the next Load, which builds FColumns.
    FCalculated.append(TColumn{name, type, size});
}

void TDBQuery::CalcRow(int row)
{
    // FCalcRow >= 0 means a calculation is running, so assignments made inside OnCalcFields do not
    // start another.
    if (FCalculated.isEmpty() || !OnCalcFields || FCalcRow >= 0)
        return;
    TRow& values = FRows[row];
    // Calculated cells are reset to typed Nulls, so values from the previous calculation never
    // survive.
    for (int field = FServerColumns; field < values.size(); ++field)
        values[field] = TValue::Null(FColumns[field].Type);
    // ActiveRow follows FCalcRow, so the handler reads and writes this row, not the current one;
    // the guard restores -1 even if the handler throws.
    FCalcRow = row;
    auto done = qScopeGuard([this] { FCalcRow = -1; });
    OnCalcFields(*this);
}

// --- navigation ---

void TDBQuery::CheckActive() const
{
    if (!Active())
        throw TDBError(u"Cannot perform this operation on a closed dataset"_s);
}

void TDBQuery::SetCursor(int row, bool bof, bool eof)
{
    // A signal goes out only when the index changes; hitting Eof on the last row only sets the
    // flag.
    const bool moved = row != FCurrent;
    FCurrent = row;
    FBof = bof;
    FEof = eof;
    if (moved)
        NotifyCurrent();
}

void TDBQuery::First()
{
    CheckActive();
    CheckBrowseMode();
    // On an empty dataset the row is -1 and Bof and Eof are both true.
    SetCursor(FRows.isEmpty() ? -1 : 0, true, FRows.isEmpty());
}

void TDBQuery::Last()
{
    CheckActive();
    CheckBrowseMode();
    SetCursor(static_cast<int>(FRows.size()) - 1, FRows.isEmpty(), true);
}

void TDBQuery::Next()
{
    CheckActive();
    CheckBrowseMode();
    // CheckBrowseMode runs before the Eof test, so a pending edit is posted even when the cursor
    // cannot move.
    if (FEof)
        return;
    // Past the last row the index stays and Eof is set: at row 2 of 3, Next keeps 2 and sets Eof.
    if (FCurrent + 1 < FRows.size())
        SetCursor(FCurrent + 1, false, false);
    else
        SetCursor(FCurrent, false, true);
}

void TDBQuery::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (FBof)
        return;
    if (FCurrent > 0)
        SetCursor(FCurrent - 1, false, false);
    else
        SetCursor(FCurrent, true, false);
}

int TDBQuery::RecordCount() const
{
    return static_cast<int>(FRows.size());
}

bool TDBQuery::MoveTo(int row)
{
    // Out of range or inactive returns false without touching a pending edit.
    if (!Active() || row < 0 || row >= FRows.size())
        return false;
    CheckBrowseMode();
    SetCursor(row, false, false);
    return true;
}

TDBQuery::TBookmark TDBQuery::GetBookmark() const
{
    // Ids start at 1, so 0 means no current row and never validates.
    return FCurrent >= 0 ? FRowIds[FCurrent] : 0;
}

bool TDBQuery::BookmarkValid(TBookmark bookmark) const
{
    return bookmark > 0 && FRowIds.contains(bookmark);
}

void TDBQuery::GotoBookmark(TBookmark bookmark)
{
    CheckActive();
    const auto row = FRowIds.indexOf(bookmark);
    if (bookmark <= 0 || row < 0)
        throw TDBError(u"Record not found"_s);
    CheckBrowseMode();
    SetCursor(static_cast<int>(row), false, false);
}

// --- attached views ---

void TDBQuery::DisableControls()
{
    ++FDisabled;
}

void TDBQuery::EnableControls()
{
    // An unmatched extra call is ignored. Only the outermost call emits, once: Disable, Disable,
    // Next, Enable emits nothing, and the second Enable emits DataReset.
    if (FDisabled == 0)
        return;
    if (--FDisabled == 0 && FResetPending) {
        FResetPending = false;
        emit DataReset();
    }
}

void TDBQuery::NotifyReset()
{
    // While disabled, any change is only recorded; the final EnableControls turns it into one
    // DataReset.
    if (FDisabled > 0)
        FResetPending = true;
    else
        emit DataReset();
}

void TDBQuery::NotifyRow(int row)
{
    if (FDisabled > 0)
        FResetPending = true;
    else
        emit RowChanged(row);
}

void TDBQuery::NotifyCurrent()
{
    if (FDisabled > 0)
        FResetPending = true;
    else
        emit CurrentChanged(FCurrent);
}

// --- fields ---

int TDBQuery::FieldCount() const
{
    return static_cast<int>(FColumns.size());
}

int TDBQuery::CheckedField(int index) const
{
    if (index < 0 || index >= FColumns.size())
        throw TDBError(u"Field index out of range (%1)"_s.arg(index));
    return index;
}

TDBField TDBQuery::Field(int index)
{
    return TDBField(this, CheckedField(index));
}

int TDBQuery::FieldIndex(const QString& name) const
{
    // Entries are cached under the exact spelling asked for, so "id" and "ID" each get their own;
    // misses are not cached.
    const auto cached = FFieldCache.constFind(name);
    if (cached != FFieldCache.constEnd())
        return *cached;
    for (int i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            FFieldCache.insert(name, i);
            return i;
        }
    }
    return -1;
}

bool TDBQuery::HasField(const QString& name) const
{
    return FieldIndex(name) >= 0;
}

TDBField TDBQuery::FieldByName(const QString& name)
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw TDBError(u"Field '%1' not found"_s.arg(name));
    return TDBField(this, index);
}

const TValue& TDBQuery::CellValue(int field) const
{
    // Returned when there is no active row or the row is shorter than the field index. Inside
    // OnCalcFields the active row is the one being calculated.
    static const TValue null;
    const int row = ActiveRow();
    if (row < 0 || row >= FRows.size() || field >= FRows[row].size())
        return null;
    return FRows[row][field];
}
