#pragma once

#include "client/data/DBQuery.h"
#include "client/data/RecordContext.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class TDBConnection;

// The largest value of a numeric column plus one, 1 when the table has none above 0; the
// condition, when given, narrows the rows (" where " condition). Runs on a query of its own
// on the connection; failures reach the caller.
int NextIdFor(TDBConnection& connection, const QString& table, const QString& field,
              const QString& condition = {});

// Whether a record's entry has a row yet and whether it differs from it.
enum class TRecordMode {
    Unchanged, // as read from its row
    New,       // no row yet: Save inserts one
    Changed,   // edited since read: Save updates its row
};

// Base of every business record: its own query on the shared connection, the table and key
// it lives in, whether it is new or changed, and the operations a work screen calls on it.
class TBaseGeneric {
public:
    explicit TBaseGeneric(TRecordContext context);
    virtual ~TBaseGeneric();
    TBaseGeneric(const TBaseGeneric&) = delete;
    TBaseGeneric& operator=(const TBaseGeneric&) = delete;

    virtual void SetConnection(TDBConnection* connection);
    // Shows the record on its screen, reads it back, checks it. A screen-facing record binds
    // to its screen's typed interface; these do nothing in the base.
    virtual void ToScreen();
    virtual void FromScreen();
    virtual bool Validate();
    virtual bool Load();
    virtual bool Save();
    virtual void NewRecord();
    // As NextIdFor, on Query; a failure is shown and gives 1.
    virtual int NextId(const QString& table, const QString& field, const QString& condition = {});
    // Opens the record's row by its key, for editing when asked; false (failure shown) when
    // it could not.
    virtual bool Open(bool forEditing, bool quoteKey);

    // Fills the audit columns of Query's current row: created when new, modified otherwise.
    void StampAudit();
    // Shows a failure's own message in an error box.
    void ShowError(const QString& message);
    void ShowError(const std::exception& failure);

    TDBQuery Query;
    QString TableName;
    QStringList KeyFields;
    QStringList KeyValues;
    TRecordMode Mode = TRecordMode::Unchanged;
    TDBConnection* Connection = nullptr;

protected:
    IUserPrompts& Prompts() const { return FContext.Prompts; }
    QString UserName() const;
    // The save every record makes: under the hourglass, makeKey (may be empty) gives the
    // record its key and fills KeyValues, the row is opened for editing, writeColumns fills
    // it, the audit columns are stamped (unless the record has none to stamp) and the row
    // posted; Mode becomes unchanged. A failure is shown and gives false.
    bool SaveRow(bool quoteKey, const std::function<void()>& makeKey,
                 const std::function<void(TDBQuery&)>& writeColumns, bool stampAudit = true);
    // SaveRow's steps without the hourglass and without showing a failure of the key, the
    // writing or the post: that failure reaches the caller. A failed Open has been shown and
    // gives false.
    bool PostRow(bool quoteKey, const std::function<void()>& makeKey,
                 const std::function<void(TDBQuery&)>& writeColumns, bool stampAudit = true);
    // Called by Open when it has read the row for showing: the save compares against this
    // row, so it writes only what the user changed and is refused when another user changed
    // the same columns since.
    void KeepReadRow();

private:
    TRecordContext FContext;
    TParamList FReadRow; // the row as the user last read or saved it
};
