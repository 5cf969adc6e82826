#pragma once

#include "protocol/ResultSet.h"

#include <QStringList>
#include <functional>

class TStatement;
class TDatabase;
struct TJetStatement;
class TSessionRights;

// One posted row of an editable dataset.
struct TPostRequest {
    QString Table;
    QStringList KeyFields;
    QString Op;        // insert, update or delete
    TParamList OldKey; // the key values the row had (update, delete)
    TParamList Values; // the columns written (insert, update)
    // What the written columns held when the client read the row (update); the row is
    // written only while it still holds them.
    TParamList OldValues;
};

// Runs the client's Jet SQL and posted rows on the database, within the session's rights.
class TSqlRunner {
public:
    TSqlRunner(TDatabase& db, const TSessionRights& rights)
        : FDb(db)
        , FRights(rights)
    {}

    // Any statement, answered as the whole "result" frame for request id: rows (written as
    // they are stepped through) when it yields some, rows affected when it writes.
    QByteArray RunFrame(const QString& jetSql, const TParamList& params, qint64 id);
    // The statements in one transaction: all written, or none when one fails. The rows
    // written in all.
    qint64 RunBatch(const QList<std::pair<QString, TParamList>>& statements);
    // A statement that only reads, for work the server does on a user's behalf (report data):
    // held to the same rules as the user's own statements; one that writes is refused.
    TResultSet Fetch(const QString& jetSql, const TParamList& params);
    // Applies a posted row between "BEGIN TRANSACTION" and "COMMIT".
    TResultSet Post(const TPostRequest& request);

private:
    // Translates, prepares and binds the statement, then lets fetch read it inside a
    // transaction when it writes; fetch gets the translation and whether it writes.
    void Execute(const QString& jetSql, const TParamList& params,
                 const std::function<void(TStatement&, const TJetStatement&, bool writes)>& fetch);

    TDatabase& FDb;
    const TSessionRights& FRights;
};

// A SQLite failure in the words a user of the client can act on.
QString ClientMessage(const QString& message, int sqliteCode);
