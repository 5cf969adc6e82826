// Editing a TDBQuery: the edit buffer, posting to the update table, cached changes.
#include "client/data/DBQuery.h"

#include "client/data/FieldValue.h"
#include "protocol/Messages.h"
#include "protocol/ProtocolClient.h"
#include "protocol/ProtocolError.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
bool Editing(TDatasetState state)
{
    // Edit and Insert are the states that hold a pending row.
    return state == TDatasetState::Edit || state == TDatasetState::Insert;
}

// Adds the values whose names are not in the list yet; those already there stay.
void KeepFirst(TParamList& into, const TParamList& values)
{
    // Used for old values, so the value from a row's first change wins.
    for (const auto& value : values) {
        if (!FindParam(into, value.Name))
            into.append(value);
    }
}

// Names match without regard to case, and later values replace earlier ones: {A=1} merged with
// {a=2, B=3} gives {A=2, B=3}.
void Merge(TParamList& into, const TParamList& values)
{
    for (const auto& value : values) {
        const auto same = std::find_if(into.begin(), into.end(), [&](const TParam& param) {
            return param.Name.compare(value.Name, Qt::CaseInsensitive) == 0;
        });
        if (same == into.end())
            into.append(value);
        else
            same->Value = value.Value;
    }
}
} // namespace

void TDBQuery::SetCell(int field, const TValue& value)
{
    const TColumn& column = FColumns[field];
    const bool calculated = field >= FServerColumns;
    // Inside OnCalcFields only calculated fields of FCalcRow can be written, with no change
    // tracking and no signal.
    if (FCalcRow >= 0) {
        if (!calculated)
            throw TDBError(u"Field '%1' cannot be modified"_s.arg(column.Name));
        FRows[FCalcRow][field] = FieldValue::Coerced(value, column.Type);
        return;
    }
    if (!Editing(FState))
        throw TDBError(u"Dataset not in edit or insert mode"_s);
    FRows[FCurrent][field] = FieldValue::Coerced(value, column.Type);
    // Only server columns count as assigned, so calculated fields are never posted. Recalculating
    // keeps them in step with the new value.
    if (!calculated) {
        FEditChanged.insert(field);
        CalcRow(FCurrent);
    }
    NotifyRow(FCurrent);
}

void TDBQuery::CheckBrowseMode()
{
    if (!Editing(FState))
        return;
    // Leaving an untouched row restores it. Post may throw, leaving the row in edit, so the
    // navigation that called this is aborted.
    if (FEditChanged.isEmpty())
        Cancel();
    else
        Post();
}

void TDBQuery::AddRow(int at)
{
    TRow row;
    row.reserve(FColumns.size());
    // Calculated columns get typed Nulls too, and the row gets a fresh id.
    for (const auto& column : std::as_const(FColumns))
        row.append(TValue::Null(column.Type));
    FRows.insert(at, std::move(row));
    FRowIds.insert(at, FNextRowId++);
}

void TDBQuery::RemoveRow(int row)
{
    FRows.removeAt(row);
    FRowIds.removeAt(row);
}

void TDBQuery::Edit()
{
    CheckActive();
    // A second Edit keeps the first snapshot. With no rows, Edit becomes Insert.
    if (Editing(FState))
        return;
    if (FRows.isEmpty()) {
        Insert();
        return;
    }
    // The snapshot serves Cancel, old keys and old values.
    FEditOriginal = FRows[FCurrent];
    FEditChanged.clear();
    FState = TDatasetState::Edit;
}

void TDBQuery::Append()
{
    CheckActive();
    CheckBrowseMode();
    StartInsert(static_cast<int>(FRows.size()));
}

void TDBQuery::Insert()
{
    CheckActive();
    CheckBrowseMode();
    // An empty dataset has FCurrent -1, so the row goes in at 0.
    StartInsert(qMax(FCurrent, 0));
}

void TDBQuery::StartInsert(int at)
{
    // Remembered so Cancel can return the cursor here.
    FReturnRow = FCurrent;
    AddRow(at);
    FEditChanged.clear();
    FEditOriginal.clear();
    FState = TDatasetState::Insert;
    FCurrent = at;
    FBof = false;
    FEof = false;
    CalcRow(at);
    NotifyRow(at);
    NotifyCurrent();
}

void TDBQuery::Cancel()
{
    if (FState == TDatasetState::Edit) {
        FRows[FCurrent] = FEditOriginal;
        FinishEdit();
        return;
    }
    if (FState != TDatasetState::Insert)
        return;
    const int row = FCurrent;
    RemoveRow(row);
    FState = TDatasetState::Browse;
    FEditChanged.clear();
    NotifyRow(row);
    const bool empty = FRows.isEmpty();
    // E.g. on row 2 of 5, Append adds row 5; Cancel removes it and returns to 2. A vanished index
    // is clamped to the last row.
    FCurrent = empty ? -1 : qBound(0, FReturnRow, static_cast<int>(FRows.size()) - 1);
    FBof = empty;
    FEof = empty;
    FReturnRow = -1;
    NotifyCurrent();
}

void TDBQuery::FinishEdit()
{
    FState = TDatasetState::Browse;
    FEditChanged.clear();
    FEditOriginal.clear();
    // Cleared so the next Edit compares against its own snapshot.
    FReadValues.clear();
    FReturnRow = -1;
    CalcRow(FCurrent);
    NotifyRow(FCurrent);
}

// A dataset without an update table, or posting manually, keeps its changes to itself.
bool TDBQuery::SendsToServer() const
{
    return !FUpdateTable.isEmpty() && FUpdateMethod != TUpdateMethod::Manual;
}

TParamList TDBQuery::KeyValues(const TRow& row) const
{
    TParamList keys;
    for (const auto& name : FPrimeFields) {
        const int field = FieldIndex(name);
        // A prime field must be a server column; an unknown or calculated name throws.
        if (field < 0 || field >= FServerColumns)
            throw TDBError(u"Field '%1' not found"_s.arg(name));
        keys.append(TParam{name, row[field], TParamDir::In});
    }
    return keys;
}

// The row's values of the fields, in column order; calculated fields and joined columns stay
// home.
TParamList TDBQuery::RowValues(const TRow& row, const QSet<int>& fields) const
{
    // Sorting makes the order independent of QSet iteration.
    QList<int> sorted(fields.begin(), fields.end());
    std::sort(sorted.begin(), sorted.end());
    TParamList values;
    for (const int field : sorted)
        if (field < FServerColumns &&
            !FJoinedFields.contains(FColumns[field].Name, Qt::CaseInsensitive))
            values.append(TParam{FColumns[field].Name, row[field], TParamDir::In});
    return values;
}

void TDBQuery::SetReadValues(const TParamList& values)
{
    if (FState != TDatasetState::Edit)
        throw TDBError(u"Dataset not in edit mode"_s);
    // Starting from the snapshot means columns not named here compare against their pre-Edit
    // values. Unknown or calculated names are ignored.
    FReadValues = FEditOriginal;
    for (const auto& value : values) {
        const int field = FieldIndex(value.Name);
        if (field >= 0 && field < FServerColumns)
            FReadValues[field] = value.Value;
    }
}

TParamList TDBQuery::CurrentValues() const
{
    CheckActive();
    if (FCurrent < 0)
        return {};
    QSet<int> fields;
    for (int field = 0; field < FServerColumns; ++field)
        fields.insert(field);
    return RowValues(FRows[FCurrent], fields);
}

const TRow& TDBQuery::ReadRow() const
{
    return FReadValues.isEmpty() ? FEditOriginal : FReadValues;
}

// The columns assigned since Edit that now hold another value than the user read.
QSet<int> TDBQuery::ChangedFields() const
{
    // A column set back to what was read drops out: read "A", set "B", then "A" sends nothing.
    QSet<int> changed;
    for (const int field : FEditChanged)
        if (field < FServerColumns && !(FRows[FCurrent][field] == ReadRow()[field]))
            changed.insert(field);
    return changed;
}

// An update sends only the columns the user changed, with what they held before, so the
// server neither writes back what another user changed meanwhile nor overwrites it.
TDBQuery::TCachedUpdate TDBQuery::PostedChange() const
{
    TCachedUpdate change;
    change.Row = FRowIds[FCurrent];
    if (FState == TDatasetState::Edit) {
        const QSet<int> changed = ChangedFields();
        change.Op = Msg::OpUpdate;
        // Keys come from the snapshot, so editing a key column still addresses the stored row.
        change.OldKeys = KeyValues(FEditOriginal);
        change.Values = RowValues(FRows[FCurrent], changed);
        change.OldValues = RowValues(ReadRow(), changed);
    } else {
        // An insert has no old keys or old values and carries every assigned server column, Nulls
        // included.
        change.Values = RowValues(FRows[FCurrent], FEditChanged);
        change.Op = Msg::OpInsert;
    }
    return change;
}

void TDBQuery::SendChange(const TCachedUpdate& change)
{
    // An update with nothing changed never reaches the server; an insert is always sent.
    if (change.Op == Msg::OpUpdate && change.Values.isEmpty())
        return;
    try {
        Channel().Post(FUpdateTable, FPrimeFields, change.Op, change.OldKeys, change.Values,
                       change.OldValues);
    } catch (const TProtocolError& error) {
        throw TDBError(error.Message());
    }
}

// One entry per row: later changes of a row fold into the first, so the server sees the row
// as it was before the first change and as it is now.
void TDBQuery::KeepChange(const TCachedUpdate& change)
{
    const auto same =
        std::find_if(FCachedUpdates.begin(), FCachedUpdates.end(),
                     [&](const TCachedUpdate& kept) { return kept.Row == change.Row; });
    if (same == FCachedUpdates.end()) {
        // A first change that is an empty update is not kept.
        if (change.Op != Msg::OpUpdate || !change.Values.isEmpty())
            FCachedUpdates.append(change);
        return;
    }
    if (change.Op != Msg::OpDelete) {
        Merge(same->Values, change.Values);
        KeepFirst(same->OldValues, change.OldValues);
    } else if (same->Op == Msg::OpInsert) {
        FCachedUpdates.erase(same);
    } else {
        same->Op = Msg::OpDelete;
        same->Values.clear();
    }
}

void TDBQuery::Post()
{
    if (!Editing(FState))
        throw TDBError(u"Dataset not in edit or insert mode"_s);
    if (BeforePost)
        BeforePost(*this);
    // BeforePost may itself post or cancel, leaving nothing to do.
    if (!Editing(FState))
        return;
    // Cached posts are only kept, never contact the server and cannot fail here.
    if (SendsToServer() && FUpdateMethod == TUpdateMethod::Cached) {
        KeepChange(PostedChange());
    } else if (SendsToServer()) {
        try {
            SendChange(PostedChange());
        } catch (const TDBError& error) {
            if (OnPostError)
                OnPostError(*this, error);
            // FinishEdit is skipped, so the row stays in Edit or Insert for another try.
            throw;
        }
    }
    FinishEdit();
    // Runs after FinishEdit, so the state is already Browse.
    if (AfterPost)
        AfterPost(*this);
}

void TDBQuery::Delete()
{
    CheckActive();
    if (FState == TDatasetState::Insert) {
        Cancel();
        return;
    }
    if (FRows.isEmpty())
        throw TDBError(u"Cannot perform this operation on an empty dataset"_s);
    if (SendsToServer()) {
        // In Edit the current row may hold unposted key changes, so keys come from the snapshot.
        const TRow& stored = FState == TDatasetState::Edit ? FEditOriginal : FRows[FCurrent];
        const TCachedUpdate change{FRowIds[FCurrent], Msg::OpDelete, KeyValues(stored), {}, {}};
        if (FUpdateMethod == TUpdateMethod::Cached)
            KeepChange(change);
        else
            SendChange(change);
    }
    FState = TDatasetState::Browse;
    FEditChanged.clear();
    FEditOriginal.clear();
    const int row = FCurrent;
    RemoveRow(row);
    NotifyRow(row);
    const bool empty = FRows.isEmpty();
    // The cursor stays on the same index, or moves to the new last row: deleting row 2 of 3 leaves
    // the cursor on 1.
    FCurrent = empty ? -1 : qMin(row, static_cast<int>(FRows.size()) - 1);
    FBof = empty;
    FEof = empty;
    NotifyCurrent();
}

void TDBQuery::ApplyUpdates()
{
    // An open edit is posted first, so it joins the kept changes.
    CheckBrowseMode();
    while (!FCachedUpdates.isEmpty()) {
        try {
            SendChange(FCachedUpdates.first());
        } catch (const TDBError& error) {
            if (OnPostError)
                OnPostError(*this, error);
            throw;
        }
        // Entries are removed only after sending, so on failure the failed entry and later ones
        // remain for the next call.
        FCachedUpdates.removeFirst();
    }
}
