/*
 * Names the protocol's frame types, map keys and fixed values as shared string constants, so every
 * sender and reader spells them the same way. A frame's type is stored under the key "t", and a
 * message's id under "id".
 */
#pragma once

#include <QString>

// Frame types and map keys; docs/PROTOCOL.md describes each frame.
namespace Msg {

// This number is sent under the "protocol" key of the login frame.
inline constexpr int ProtocolVersion = 1;

// Frame types ("t")
inline const QString Login = QStringLiteral("login");
inline const QString Query = QStringLiteral("query");
inline const QString Exec = QStringLiteral("exec");
inline const QString Batch = QStringLiteral("batch");
inline const QString Method = QStringLiteral("method");
inline const QString Post = QStringLiteral("post");
inline const QString Meta = QStringLiteral("meta");
inline const QString Coded = QStringLiteral("coded");
inline const QString Ping = QStringLiteral("ping");
inline const QString Broadcast = QStringLiteral("broadcast");
inline const QString Terminate = QStringLiteral("terminate");
inline const QString Backup = QStringLiteral("backup");
// These four types are answers: the client matches them to a request by their id, and it treats
// any other frame from the server as unsolicited.
inline const QString LoginResult = QStringLiteral("loginResult");
inline const QString Result = QStringLiteral("result");
inline const QString Error = QStringLiteral("error");
inline const QString Pong = QStringLiteral("pong");

// Keys
inline const QString Type = QStringLiteral("t");
// The client stamps each request with a new id, and the answer carrying the same id is that
// request's reply.
inline const QString Id = QStringLiteral("id");
inline const QString User = QStringLiteral("user");
inline const QString Password = QStringLiteral("password");
inline const QString App = QStringLiteral("app");
inline const QString AppVersion = QStringLiteral("appVersion");
inline const QString Protocol = QStringLiteral("protocol");
inline const QString Verified = QStringLiteral("verified");
inline const QString Message = QStringLiteral("message");
inline const QString Sql = QStringLiteral("sql");
inline const QString Params = QStringLiteral("params");
inline const QString Steps = QStringLiteral("steps");
inline const QString Name = QStringLiteral("n");
inline const QString Value = QStringLiteral("v");
inline const QString Dir = QStringLiteral("dir");
inline const QString Columns = QStringLiteral("columns");
inline const QString Rows = QStringLiteral("rows");
inline const QString Out = QStringLiteral("out");
// Broadcast, Backup and Terminate read this key as an integer count from the answer.
inline const QString Affected = QStringLiteral("affected");
inline const QString Width = QStringLiteral("w");
inline const QString ColType = QStringLiteral("ty");
inline const QString Table = QStringLiteral("table");
inline const QString Keys = QStringLiteral("keys");
inline const QString Op = QStringLiteral("op");
// In a post frame, "old" carries the key values, and "was" carries the previous values, which are
// sent only when there are some.
inline const QString OldKey = QStringLiteral("old");
inline const QString Values = QStringLiteral("values");
inline const QString OldValues = QStringLiteral("was");
inline const QString Code = QStringLiteral("code");
inline const QString Text = QStringLiteral("text");
// This is a boolean in coded requests, taken from RequestCoded's reply argument.
inline const QString Reply = QStringLiteral("reply");
inline const QString What = QStringLiteral("what");
inline const QString File = QStringLiteral("file");

// Post operations
inline const QString OpInsert = QStringLiteral("insert");
inline const QString OpUpdate = QStringLiteral("update");
inline const QString OpDelete = QStringLiteral("delete");

// Parameter directions
inline const QString DirIn = QStringLiteral("in");
inline const QString DirOut = QStringLiteral("out");
inline const QString DirInOut = QStringLiteral("inout");
inline const QString DirResult = QStringLiteral("result");

} // namespace Msg
