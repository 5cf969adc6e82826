#pragma once

#include <QString>

// The server's port when nothing else is given.
inline constexpr qint32 DefaultPort = 9000;

// Splits "host:port" at the first colon: *text keeps the host and *port gets the rest. A
// text without a colon leaves both as they are.
void SplitHostPort(QString* text, QString* port);
// The port a text names; DefaultPort when it is empty or not a number.
qint32 PortFromText(const QString& text);
