#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

// Slows password guessing: every failed log-on of a user name or from an address makes the
// next answer for it wait longer (the schedule, by the number of failures so far; its last
// step is the cap). A success clears the user's count; an address's count is forgotten
// after a quiet spell.
class TLogonThrottle {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    explicit TLogonThrottle(QList<int> delaysMs, TClock clock = std::chrono::steady_clock::now);

    // How long a log-on for the user from the address must wait before it is checked; 0
    // when it may be checked now.
    qint64 WaitMs(const QString& user, const QString& address) const;
    // Counts a failure; the delay before its answer, which later log-ons wait out too.
    qint64 RecordFailure(const QString& user, const QString& address);
    void RecordSuccess(const QString& user);
    // The failures counted for the user or the address, whichever is more.
    int Failures(const QString& user, const QString& address) const;

    // Parses "0,0,1,2,4" (seconds, fractions allowed); false on a bad list.
    static bool ParseSchedule(const QString& text, QList<int>* delaysMs);
    static QList<int> DefaultSchedule();

private:
    struct TEntry {
        int Failures = 0;
        std::chrono::steady_clock::time_point Until; // no check before this
        std::chrono::steady_clock::time_point Last;
    };

    const TEntry* Find(const QHash<QString, TEntry>& entries, const QString& key) const;
    qint64 Record(QHash<QString, TEntry>& entries, const QString& key);

    QList<int> FDelaysMs;
    TClock FClock;
    QHash<QString, TEntry> FUsers;     // key: lower-case user name
    QHash<QString, TEntry> FAddresses; // key: the peer's address
};
