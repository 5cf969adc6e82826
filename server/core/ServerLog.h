#pragma once

#include <QString>

// The server's log: one line per event on standard error, with a time stamp.
namespace ServerLog {
void Info(const QString& text);
void Warning(const QString& text);
} // namespace ServerLog
