#pragma once

#include "protocol/ResultSet.h"
#include "protocol/Value.h"

#include <QString>

#include <memory>

struct sqlite3_stmt;
class TDatabase;
class TStoreCursor;

// One prepared statement of the database's store; finalised on destruction. Only one
// statement may be in the text: a second one after a semicolon is refused. Parameters are
// written :name or ? on every store.
class TStatement {
public:
    TStatement(TDatabase& db, const QString& sql);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    int ParameterCount() const;
    // The parameter's name without its leading ':'; empty for a positional '?'.
    QString ParameterName(int index) const;              // 1-based
    void Bind(int index, const TValue& value);           // 1-based
    void Bind(const QString& name, const TValue& value); // name without ':'
    void Reset();

    // Advances to the next row; false when done. Throws TDbError on failure.
    bool Step();
    // Runs a statement that returns no rows; the rows it changed.
    qint64 Execute();

    int ColumnCount() const;
    QString ColumnName(int index) const;
    bool IsNull(int index) const;
    qint64 Int(int index) const;
    double Float(int index) const;
    QString Text(int index) const;
    // The cell typed by the column's declared type (or by its value when none).
    TValue Value(int index) const;
    // The cell as the given column type; Null for a computed column typed by its value.
    TValue Value(int index, TFieldType type) const;
    TColumn Column(int index) const;

    // Steps through every row; columns typed from the schema, or from the values of
    // computed columns.
    TResultSet FetchAll();
    // Steps through every row writing it straight into CBOR (an array of row arrays),
    // without building values first; the columns as FetchAll would type them.
    QByteArray EncodeRows(QList<TColumn>* columns);

    // True when running the statement can change the database.
    bool Writes() const;
    TStoreCursor& Cursor() const { return *FCursor; }
    // The SQLite statement; null on another store.
    sqlite3_stmt* Handle() const;

private:
    std::unique_ptr<TStoreCursor> FCursor;
};

// The wire type and width a declared column type (TEXT(10), SMALLINT, BIT ...) stands for.
TColumn ColumnFromDeclType(const QString& name, const QString& declType);
