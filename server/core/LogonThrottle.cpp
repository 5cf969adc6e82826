/*
 * Keeps two tables of failure entries, one keyed by lower-case user name and one by peer address.
 * Each failure raises an entry's count and sets its Until time from the schedule. WaitMs and
 * Failures take the larger of the two entries. Find treats entries quiet for over 15 minutes as
 * absent, and they are pruned once a table holds more than 10000. Time comes only from FClock,
 * which the constructor takes.
 */
#include "server/core/LogonThrottle.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono;

namespace {
// Failures older than this are forgotten, so an office's typos do not add up for ever.
constexpr auto ForgetAfter = minutes(15);
} // namespace

TLogonThrottle::TLogonThrottle(QList<int> delaysMs, TClock clock)
    : FDelaysMs(std::move(delaysMs))
    , FClock(std::move(clock))
{}

QList<int> TLogonThrottle::DefaultSchedule()
{
    return {0, 0, 1000, 2000, 4000, 8000, 16000, 30000};
}

bool TLogonThrottle::ParseSchedule(const QString& text, QList<int>* delaysMs)
{
    QList<int> delays;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const double seconds = part.trimmed().toDouble(&ok);
        if (!ok || seconds < 0 || seconds > 3600)
            return false;
        // For example, "0.5" becomes 500 ms. The 3600 s limit keeps the value within an int. An
        // empty text gives one empty part, which fails to parse and returns false.
        delays.append(static_cast<int>(seconds * 1000));
    }
    *delaysMs = delays;
    return true;
}

const TLogonThrottle::TEntry* TLogonThrottle::Find(const QHash<QString, TEntry>& entries,
                                                   const QString& key) const
{
    const auto it = entries.constFind(key);
    // A stale entry stays stored but counts as absent, so Record starts it again at one failure.
    if (it == entries.constEnd() || FClock() - it->Last > ForgetAfter)
        return nullptr;
    return &it.value();
}

qint64 TLogonThrottle::WaitMs(const QString& user, const QString& address) const
{
    const auto now = FClock();
    milliseconds wait(0);
    for (const TEntry* entry : {Find(FUsers, user.toLower()), Find(FAddresses, address)})
        if (entry && entry->Until > now)
            wait = std::max(wait, ceil<milliseconds>(entry->Until - now));
    return wait.count();
}

int TLogonThrottle::Failures(const QString& user, const QString& address) const
{
    int failures = 0;
    for (const TEntry* entry : {Find(FUsers, user.toLower()), Find(FAddresses, address)})
        if (entry)
            failures = std::max(failures, entry->Failures);
    return failures;
}

qint64 TLogonThrottle::Record(QHash<QString, TEntry>& entries, const QString& key)
{
    const auto now = FClock();
    TEntry entry;
    if (const TEntry* known = Find(entries, key))
        entry = *known;
    ++entry.Failures;
    // The index is failures minus one, capped at the last step: with the default schedule the
    // third failure waits 1000 ms and the ninth waits 30000 ms. An empty schedule never delays.
    const qint64 delay =
        FDelaysMs.isEmpty()
            ? 0
            : FDelaysMs.value(std::min<qsizetype>(entry.Failures - 1, FDelaysMs.size() - 1));
    entry.Last = now;
    entry.Until = now + milliseconds(delay);
    entries.insert(key, entry);
    return delay;
}

qint64 TLogonThrottle::RecordFailure(const QString& user, const QString& address)
{
    // Made-up user names must not grow the tables without bound.
    constexpr qsizetype PruneAbove = 10000;
    for (auto* entries : {&FUsers, &FAddresses})
        if (entries->size() > PruneAbove)
            entries->removeIf([&](const auto& it) { return FClock() - it->Last > ForgetAfter; });
    const qint64 byUser = Record(FUsers, user.toLower());
    const qint64 byAddress = Record(FAddresses, address);
    return std::max(byUser, byAddress);
}

void TLogonThrottle::RecordSuccess(const QString& user)
{
    // Only the user's entry is cleared; the address's count stays until it ages out.
    FUsers.remove(user.toLower());
}
