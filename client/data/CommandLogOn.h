#pragma once

#include "protocol/ProtocolClient.h"

#include <QString>

class TDBConnection;

// The log-on of the command-line modes (no dialog): connection is "HOST:PORT" (empty for
// 127.0.0.1:9000), spoken over TLS when tls says so. Throws TDBError with the reason: a bad
// connection text, no server, a certificate that cannot be trusted, or the server's refusal.
void CommandLogOn(TDBConnection& connection, const QString& connectionText,
                  const TProtocolClient::TTls& tls, const QString& user, const QString& password);
