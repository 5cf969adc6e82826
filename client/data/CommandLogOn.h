#pragma once

#include <QString>

class TDBConnection;

// The log-on of the command-line modes (no dialog): connection is "HOST:PORT" (empty for
// 127.0.0.1:9000). Throws TDBError with the reason: a bad connection text, no server, or the
// server's refusal.
void CommandLogOn(TDBConnection& connection, const QString& connectionText, const QString& user,
                  const QString& password);
