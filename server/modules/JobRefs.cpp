/*
 * Hands out job reference numbers. Next scans forward from the last number stored in SysSetting
 * for one that no job in use holds. It holds a transaction and a named store lock while it reads
 * the taken numbers and the counter and writes the new counter, so for every server on the
 * database these steps happen as one.
 */
#include "server/modules/JobRefs.h"

#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString LastJobRefName = u"LastJobRef"_s;

// Archived jobs are keyed by day and number, so only today's archive blocks a number.
QSet<int> TakenRefs(TDatabase& db, double today)
{
    // The where clause belongs only to the DispatchesOld branch of the union, so every live and
    // regular number counts. The union also drops duplicates.
    TStatement taken(db, u"select JobRef from DispatchesToday"
                         " union select RegularID from DispatchesRegular"
                         " union select JobRef from DispatchesOld"
                         " where DateIn >= :today and DateIn < :today + 1"_s);
    taken.Bind(u"today"_s, TValue::Float(today));
    QSet<int> refs;
    // Null references are skipped, and the rest are narrowed to int.
    while (taken.Step())
        if (!taken.IsNull(0))
            refs.insert(static_cast<int>(taken.Int(0)));
    return refs;
}

int LastHandedOut(TDatabase& db)
{
    TStatement last(db, u"select Value from SysSetting where Name = ?"_s);
    last.Bind(1, TValue::Text(LastJobRefName));
    if (!last.Step())
        return 0;
    bool ok = false;
    const int value = last.Text(0).trimmed().toInt(&ok);
    // A missing, unreadable or out-of-range stored value counts as 0, so the scan then starts at
    // 1.
    return ok && value > 0 && value <= JobRefs::Highest ? value : 0;
}

void StoreLast(TDatabase& db, int jobRef)
{
    TStatement store(db, u"insert into SysSetting (Name, Value) values (?, ?)"
                         " on conflict (Name) do update set Value = excluded.Value"_s);
    store.Bind(1, TValue::Text(LastJobRefName));
    store.Bind(2, TValue::Text(QString::number(jobRef)));
    store.Execute();
}
} // namespace

namespace JobRefs {

int Next(TDatabase& db, double today)
{
    TTransaction transaction(db);
    // Other servers on the same database hand out numbers from the same counter.
    db.Store().Serialize(u"job references"_s);
    const QSet<int> taken = TakenRefs(db, today);
    const int last = LastHandedOut(db);
    for (int step = 1; step <= Highest; ++step) {
        // Each number from 1 to Highest is tried once, in order after last. Example: last 32766
        // gives 32767 at step 1 and 1 at step 2. Last 0 gives 1 at step 1.
        const int candidate = (last + step - 1) % Highest + 1;
        if (!taken.contains(candidate)) {
            // The counter is written in the same transaction that read the taken set, so the
            // number and the counter commit together.
            StoreLast(db, candidate);
            transaction.Commit();
            return candidate;
        }
    }
    throw TDbError(u"No job reference is free: every number from 1 to %1 is in use"_s.arg(Highest));
}

} // namespace JobRefs
