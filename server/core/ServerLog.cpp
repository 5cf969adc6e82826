/*
 * Writes each log event as one line on standard error: a local time stamp to the millisecond, the
 * level word "info" or "warn", then the text, flushed at once.
 */
#include "server/core/ServerLog.h"

#include <QDateTime>
#include <cstdio>

namespace ServerLog {

namespace {
void Write(const char* level, const QString& text)
{
    const QByteArray line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8() +
        ' ' + level + ' ' + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}
} // namespace

void Info(const QString& text)
{
    Write("info", text);
}
void Warning(const QString& text)
{
    Write("warn", text);
}

} // namespace ServerLog
