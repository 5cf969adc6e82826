#pragma once

#include "protocol/Value.h"

#include <QCborArray>
#include <QCborMap>
#include <QList>
#include <QString>

enum class TParamDir : quint8 { In, Out, InOut, Result };

// A named, typed parameter of a statement, server method or coded message.
struct TParam {
    QString Name;
    TValue Value;
    TParamDir Dir = TParamDir::In;

    QCborMap ToCbor() const;
    static TParam FromCbor(const QCborValue& value, bool* ok = nullptr);
};
using TParamList = QList<TParam>;

QCborArray ParamsToCbor(const TParamList& params);
// False when an entry is not a well-formed parameter.
bool ParamsFromCbor(const QCborValue& value, TParamList* params);
// The first parameter with that name, compared without regard to case; null when none.
const TParam* FindParam(const TParamList& params, const QString& name);

struct TColumn {
    QString Name;
    TFieldType Type = TFieldType::Text;
    int Width = 0; // characters for text columns, 0 when not fixed
};

using TRow = QList<TValue>;

// Everything a request can answer: columns and rows, output parameters, rows affected.
struct TResultSet {
    QList<TColumn> Columns;
    QList<TRow> Rows;
    TParamList OutParams;
    qint64 RowsAffected = -1;

    // Index of a column by name, without regard to case; -1 when absent.
    int ColumnIndex(const QString& name) const;
    const TValue& Value(int row, const QString& column) const;

    // The whole "result" frame answering request id, length header included. Written and
    // read as a stream: a month of jobs must not be built twice in memory.
    QByteArray EncodeFrame(qint64 id) const;
    // Reads the bytes of a "result" frame; false when they are not one.
    static bool Decode(const QByteArray& body, TResultSet* result);
};

// A "result" frame put together from its columns and rows already written as CBOR (an array
// of row arrays); affected is left out when negative, out parameters when there are none.
QByteArray ResultFrame(qint64 id, const QList<TColumn>& columns, const QByteArray& rowsCbor,
                       qint64 affected, const TParamList& outParams = {});
