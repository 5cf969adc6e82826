#pragma once

#include "client/data/DBQueryError.h"
#include "protocol/ResultSet.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>

class TDBConnection;
class TDBQuery;
class TProtocolClient;

enum class TDatasetState { Inactive, Browse, Edit, Insert };
// After-post sends each posted row to the server at once, manual sends nothing, cached keeps
// changes until ApplyUpdates.
enum class TUpdateMethod { AfterPost, Manual, Cached };
// What Open asks the server for.
enum class TQueryMode { Sql, ServerMethod, MetaData };

// One parameter of a statement or server method; typed by the last value assigned.
class TDBParam {
public:
    TDBParam() = default;
    TDBParam(QString name, TParamDir dir)
        : FName(std::move(name))
        , FDir(dir)
    {}

    const QString& Name() const { return FName; }
    TParamDir Dir() const { return FDir; }
    void SetDir(TParamDir dir) { FDir = dir; }
    const TValue& Value() const { return FValue; }
    void SetValue(const TValue& value) { FValue = value; }

    bool IsNull() const { return FValue.IsNull(); }
    QString AsString() const { return FValue.AsString(); }
    qint64 AsInteger() const { return FValue.AsInteger(); }
    double AsFloat() const { return FValue.AsFloat(); }
    bool AsBoolean() const { return FValue.AsBool(); }
    double AsDateTime() const { return FValue.AsFloat(); }

    void SetAsString(const QString& text) { FValue = TValue::Text(text); }
    void SetAsInteger(qint32 value) { FValue = TValue::Int(value); }
    void SetAsFloat(double value) { FValue = TValue::Float(value); }
    void SetAsBoolean(bool value) { FValue = TValue::Bool(value); }
    void SetAsDate(const QDate& date);
    void SetAsDateTime(double days) { FValue = TValue::DateTime(days); }
    void SetAsDateTime(const QDateTime& dateTime);
    void SetAsBlob(const QByteArray& bytes) { FValue = TValue::Blob(bytes); }
    void Clear() { FValue = TValue::Null(FValue.Type()); }

private:
    friend class TDBQuery;
    QString FName;
    TParamDir FDir = TParamDir::In;
    TValue FValue;
    bool FFromAnswer = false; // added by a server method's answer, not by the caller
};

// A field of the dataset's current row. Setting a value needs the dataset in Edit or
// Insert state; assigning empty text to a text field stores Null.
class TDBField {
public:
    TDBField(TDBQuery* query, int index)
        : FQuery(query)
        , FIndex(index)
    {}

    QString FieldName() const;
    TFieldType DataType() const;
    int Size() const;
    int Index() const { return FIndex; }
    bool Calculated() const;

    TValue Value() const;
    bool IsNull() const;
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    QDateTime AsQDateTime() const;
    QByteArray AsBlob() const;

    void SetValue(const TValue& value);
    void SetAsString(const QString& text);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(double days);
    void SetAsDateTime(const QDateTime& dateTime);
    void SetAsBlob(const QByteArray& bytes);
    void Clear();

private:
    TDBQuery* FQuery;
    int FIndex;
};

// The client dataset: SQL lines (or a server method, or a metadata request) with
// parameters; Open fetches the whole result; navigation, typed fields, edit/append/post
// with an update table and key fields; events before post, for calculated fields and on a
// failed post. Failures throw TDBError with the server's message.
class TDBQuery : public QObject {
    Q_OBJECT
public:
    using TBookmark = qint64;

    explicit TDBQuery(TDBConnection* connection = nullptr, QObject* parent = nullptr);
    ~TDBQuery() override;

    TDBConnection* Connection() const { return FConnection; }
    void SetConnection(TDBConnection* connection);

    // The statement: its lines, placeholders ":Name" become parameters (values of
    // parameters that keep their name are kept). Changing the statement, the server method
    // or the metadata request closes an open dataset.
    QStringList Sql() const { return FSql; }
    void SetSql(const QStringList& lines);
    void ClearSql();
    void AddSql(const QString& line);
    // A server method ("OdbcDM.QuickSearch") instead of SQL; an empty name goes back to SQL.
    // Output parameters that an earlier answer added are dropped; declared ones stay.
    void SetServerMethod(const QString& name);
    QString ServerMethod() const { return FServerMethod; }
    // A metadata request ("Database") instead of SQL; an empty text goes back to SQL.
    void SetMetaDataRequest(const QString& what);
    TQueryMode Mode() const { return FMode; }

    int ParamCount() const { return static_cast<int>(FParams.size()); }
    TDBParam& Param(int index);
    // Matches without regard to case; throws TDBError when there is none.
    TDBParam& ParamByName(const QString& name);
    TDBParam* FindParam(const QString& name);
    TDBParam& AddParam(const QString& name, TParamDir dir = TParamDir::In);
    void ClearParams();

    void Open();
    void Close();
    bool Active() const { return FState != TDatasetState::Inactive; }
    void SetActive(bool active);
    // Close and open again, staying on the same row number where possible.
    void Refresh();
    // Runs the SQL as a statement without a result set; the rows it changed.
    qint64 ExecSql();

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    int RecordCount() const;
    int RecNo() const { return FCurrent; } // 0-based; -1 when empty
    bool IsEmpty() const { return RecordCount() == 0; }
    // Moves to a row by index; false when out of range.
    bool MoveTo(int row);
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark);
    void FreeBookmark(TBookmark) {}
    // Attached views stop following the dataset between these calls (they nest).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisabled > 0; }

    int FieldCount() const;
    TDBField Field(int index);
    // Throws TDBError "Field 'X' not found" when the dataset has no such field.
    TDBField FieldByName(const QString& name);
    bool HasField(const QString& name) const;
    int FieldIndex(const QString& name) const; // -1 when absent
    const QList<TColumn>& Columns() const { return FColumns; }
    // A computed field, filled by OnCalcFields; add before Open.
    void AddCalculatedField(const QString& name, TFieldType type, int size = 0);

    // Editing. An open dataset can always be edited locally; its posts reach the server
    // once it has an update table and prime fields (by the update method). Navigating
    // while editing posts the row first (or cancels it when nothing was assigned).
    void SetUpdateTable(const QString& table) { FUpdateTable = table; }
    QString UpdateTable() const { return FUpdateTable; }
    void SetPrimeFields(const QStringList& fields) { FPrimeFields = fields; }
    QStringList PrimeFields() const { return FPrimeFields; }
    // Columns the statement joins in from other tables: shown and editable, never posted.
    void SetJoinedFields(const QStringList& fields) { FJoinedFields = fields; }
    void SetUpdateMethod(TUpdateMethod method) { FUpdateMethod = method; }
    TUpdateMethod UpdateMethod() const { return FUpdateMethod; }
    TDatasetState State() const { return FState; }
    void Edit();
    void Append();
    void Insert();
    // Runs BeforePost, then (after-post) sends the row to the server: an update keyed by the
    // prime fields' values from before Edit, carrying only the columns assigned since Edit
    // (BeforePost's included, calculated fields never) whose value now differs, each with its
    // value from before Edit, so the server refuses the update when another user changed
    // one of them meanwhile; an insert carrying the assigned columns. On failure runs
    // OnPostError and throws, the row staying in Edit/Insert.
    void Post();
    // In Edit: the values the user saw when he read the row, earlier than the row just
    // fetched for editing; Post compares and sends against them instead (by column name).
    void SetReadValues(const TParamList& values);
    // The server columns of the current row, by name.
    TParamList CurrentValues() const;
    void Cancel();
    // Deletes the current row on the server (after-post, by its key values; a failure
    // throws without OnPostError) and from the dataset. In Insert state it cancels.
    void Delete();
    // Sends the changes kept by a cached dataset, oldest first; a failure runs OnPostError
    // and throws, keeping the changes not yet sent.
    void ApplyUpdates();
    // Changes a cached dataset keeps for ApplyUpdates.
    int PendingUpdateCount() const { return static_cast<int>(FCachedUpdates.size()); }
    // Forgets the kept changes (the rows stay as they are locally).
    void CancelUpdates() { FCachedUpdates.clear(); }

    // Row access for views: the values of a row, calculated fields included.
    const TRow& Row(int index) const { return FRows[index]; }

    std::function<void(TDBQuery&)> BeforePost;
    // After a post went through.
    std::function<void(TDBQuery&)> AfterPost;
    std::function<void(TDBQuery&)> OnCalcFields;
    std::function<void(TDBQuery&, const TDBError&)> OnPostError;

signals:
    // None of these is emitted while controls are disabled; the EnableControls that ends
    // the outermost DisableControls emits one DataReset when anything happened meanwhile.
    // Emitted after the rows were replaced (open, close, refresh): reread everything,
    // the current row included.
    void DataReset();
    // Emitted after a row's values changed or a row was added or removed; for an added or
    // removed row RecordCount has already changed (one row at a time).
    void RowChanged(int row);
    // Emitted when the current row moves, or another row takes its place (Delete, Cancel
    // of an insert).
    void CurrentChanged(int row);

private:
    // Adds an empty row at the index and puts the dataset into Insert on it.
    void StartInsert(int at);
    friend class TDBField;

    // A change a cached dataset keeps for ApplyUpdates.
    struct TCachedUpdate {
        TBookmark Row = 0;
        QString Op;
        TParamList OldKeys;
        TParamList Values;
        TParamList OldValues; // what the changed columns held when the row was read
    };

    TProtocolClient& Channel() const;
    void ParseSql();
    TParamList WireParams() const;
    void TakeOutParams(const TParamList& answer);
    TDBParam* ParamNamedByPosition(const QString& name);
    TResultSet Fetch();
    void Load(TResultSet&& result);
    void Unload();
    void CalcRow(int row);
    int ActiveRow() const { return FCalcRow >= 0 ? FCalcRow : FCurrent; }
    const TValue& CellValue(int field) const;
    void SetCell(int field, const TValue& value);
    int CheckedField(int index) const;
    void CheckActive() const;
    void CheckBrowseMode();
    void SetCursor(int row, bool bof, bool eof);
    void AddRow(int at);
    void RemoveRow(int row);
    void NotifyReset();
    void NotifyRow(int row);
    void NotifyCurrent();
    bool SendsToServer() const;
    TCachedUpdate PostedChange() const;
    TParamList KeyValues(const TRow& row) const;
    TParamList RowValues(const TRow& row, const QSet<int>& fields) const;
    QSet<int> ChangedFields() const;
    const TRow& ReadRow() const;
    void SendChange(const TCachedUpdate& change);
    void KeepChange(const TCachedUpdate& change);
    void FinishEdit();

    // ... implementation fields below are the implementer's
    TDBConnection* FConnection = nullptr;
    QStringList FSql;
    QString FServerMethod;
    QString FMetaData;
    TQueryMode FMode = TQueryMode::Sql;
    QList<TDBParam> FParams;
    QList<TColumn> FColumns;
    QList<TColumn> FCalculated;
    QList<TRow> FRows;
    QList<TBookmark> FRowIds;
    TBookmark FNextRowId = 1;
    int FCurrent = -1;
    bool FEof = true;
    bool FBof = true;
    int FDisabled = 0;
    TDatasetState FState = TDatasetState::Inactive;
    QString FUpdateTable;
    QStringList FPrimeFields;
    QStringList FJoinedFields;
    TUpdateMethod FUpdateMethod = TUpdateMethod::AfterPost;
    TRow FEditOriginal;     // the row as it was before Edit
    TRow FReadValues;       // what the user saw of the row, when earlier than Edit
    QSet<int> FEditChanged; // columns assigned since Edit/Append
    int FServerColumns = 0; // columns of the answer; calculated fields follow them
    int FCalcRow = -1;      // the row OnCalcFields is filling, -1 outside it
    int FReturnRow = -1;    // the current row before Append/Insert, for Cancel
    bool FResetPending = false;
    mutable QHash<QString, int> FFieldCache; // FieldIndex by the exact name asked for
    QList<TCachedUpdate> FCachedUpdates;
};
