/*
 * Grows a demo database to a larger scale. It first adds generated customers and tops today's
 * board up to a target count. It then builds years of completed archived jobs ending where the
 * demo's own archive starts, with each month written and invoiced per customer and per driver in
 * its own transaction. TDemoDice supplies every random draw, and TDemoJobMaker builds each job and
 * advances it to a state. Invoice numbering is handled in two moves: the demo's existing invoices
 * are first parked high, and after the archive is numbered from fixed starts they are moved down
 * to follow it.
 */
#include "server/schema/DemoScale.h"

#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/schema/DemoJobMaker.h"
#include "server/schema/Schema.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <deque>

using namespace Qt::Literals::StringLiterals;

namespace DemoData {
namespace {

const QStringList Trades = {
    u"Legal"_s,    u"Print"_s,      u"Motors"_s,     u"Design"_s,   u"Imports"_s,
    u"Trading"_s,  u"Dental"_s,     u"Accounting"_s, u"Media"_s,    u"Engineering"_s,
    u"Pharmacy"_s, u"Electrical"_s, u"Architects"_s, u"Travel"_s,   u"Optometrists"_s,
    u"Plumbing"_s, u"Insurance"_s,  u"Realty"_s,     u"Catering"_s, u"Laboratories"_s,
};

// Far above any invoice number, so the demo's invoices can wait there while the older ones
// take the numbers before them.
constexpr int ParkedInvoices = 10000000;
// Starting invoice numbers for the generated archive. After the final move, a demo invoice
// numbered N ends at N plus the number of invoices generated of its kind.
constexpr int FirstCustomerInvoice = 71401;
constexpr int FirstDriverInvoice = 3001;
// Working hours in seconds since midnight, 27000 to 59400, the range from which job call times are
// drawn.
constexpr int DayStart = 7 * 3600 + 30 * 60;
constexpr int DayEnd = 16 * 3600 + 30 * 60;

// Wraps a date as a DateTime value holding its DateNumber.
TValue Day(const QDate& day)
{
    return TValue::DateTime(DateNumber::FromDate(day));
}

// Reads the first column of the first row. Callers pass count(*) and coalesce(max(...), 0), which
// always return exactly one row.
int Count(TDatabase& db, const QString& sql)
{
    TStatement count(db, sql);
    count.Step();
    return static_cast<int>(count.Int(0));
}

// A few customers send most of the work; most send a job now and then; some no longer trade.
int Volume(TDemoDice& dice)
{
    // Of the 100 draw values, 3 give a heavy sender (20 to 40), 17 a regular one (5 to 12), 72 an
    // occasional one (1 to 3) and the last 8 give zero.
    const int draw = dice.Below(100);
    if (draw < 3)
        return dice.Between(20, 40);
    if (draw < 20)
        return dice.Between(5, 12);
    if (draw < 92)
        return dice.Between(1, 3);
    return 0;
}

// Builds one customer. The id is the first five letters of the family name and trade, upper-cased,
// followed by the number; "Ng" with "Print" and number 900 gives NGPRI900.
TCustomerInfo ScaleCustomer(TDemoDice& dice, int number)
{
    const QString family = dice.Pick(LastNames);
    const QString trade = dice.Pick(Trades);
    const TAreaInfo& area = dice.Pick(Areas());
    QString letters;
    for (const QChar c : QString(family + trade))
        if (c.isLetter() && letters.size() < 5)
            letters.append(c.toUpper());
    TCustomerInfo info;
    info.Id = letters + QString::number(number);
    info.Name = u"%1 %2 Ltd"_s.arg(family, trade);
    info.Contact = dice.Pick(FirstNames) + u' ' + dice.Pick(LastNames);
    info.Street = u"%1 %2"_s.arg(dice.Between(1, 250)).arg(dice.Pick(area.Streets));
    info.Area = area.Name;
    // ZoneRate runs from 4.5 to 5.5 in steps of 0.1, and the redemption is 55% of it rounded to
    // cents; a rate of 5.0 gives 2.75.
    info.ZoneRate = 4.5 + dice.Below(11) * 0.1;
    info.ZoneRedemption = std::round(info.ZoneRate * 55) / 100;
    info.WeightLimit = 10;
    info.WeightCharge = 2.5 + dice.Below(3) * 0.5;
    info.Volume = Volume(dice);
    info.ReferenceLocked = false;
    return info;
}

// The board at the end of the working day's rush: the earliest calls delivered, the latest
// still waiting for a driver, a few cancelled anywhere.
unsigned StateByRank(TDemoDice& dice, double rank)
{
    // Rank is the job's position in call-time order, from 0 up to below 1. Three jobs in 100 are
    // cancelled regardless of rank, half by the dispatcher and half by the customer after
    // allocation. Of the rest, the earliest 55% are completed, then acknowledged, dispatched,
    // allocated, and finally unallocated (0). With 1000 jobs, job 600 has rank 0.6 and is
    // acknowledged.
    if (dice.Chance(3))
        return dice.Chance(50) ? DispatcherCancel : (Allocate | StampOut | CustomerCancel);
    if (rank < 0.55)
        return Completed;
    if (rank < 0.70)
        return Allocate | StampOut | ServerDispatch | Acknowledge;
    if (rank < 0.80)
        return Allocate | StampOut | ServerDispatch;
    if (rank < 0.88)
        return Allocate | StampOut;
    return 0;
}

// Tops today's board up to the wanted count and returns how many jobs it added, which is 0 when
// the board already holds that many.
int AddTodaysJobs(TDatabase& db, TDemoDice& dice, TDemoJobMaker& maker, const QDate& today,
                  int wanted)
{
    const int have = Count(db, u"select count(*) from DispatchesToday"_s);
    // New references continue after the highest one already on the board.
    const int lastRef = Count(db, u"select coalesce(max(JobRef), 0) from DispatchesToday"_s);
    QList<TDemoJob> jobs;
    for (int i = have; i < wanted; ++i)
        jobs.append(maker.RandomJob(today, dice.Between(DayStart, DayEnd)));
    // Sorting by call time makes job references and ranks follow the time of the call; the stable
    // sort keeps the draw order when two times are equal.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const TDemoJob& a, const TDemoJob& b) { return a.TimeIn < b.TimeIn; });
    for (int i = 0; i < jobs.size(); ++i) {
        jobs[i].JobRef = lastRef + i + 1;
        maker.Advance(jobs[i], StateByRank(dice, double(i) / double(jobs.size())));
    }
    WriteJobs(db, u"DispatchesToday"_s, jobs);
    return static_cast<int>(jobs.size());
}

// Stamps the month's jobs with one invoice per person, numbered on from next.
void InvoiceMonth(TDatabase& db, QList<TDemoJob>& jobs, const QDate& month, bool drivers, int& next)
{
    // The keys are QMap-ordered, so invoice numbers follow the key order. Driver ids are padded to
    // six digits so that 9 sorts before 12.
    QMap<QString, QList<int>> byPerson;
    for (int i = 0; i < jobs.size(); ++i) {
        const QString& id = drivers ? jobs.at(i).DriverID : jobs.at(i).CustomerID;
        // Drivers in numeric order, as the demo numbers them.
        byPerson[drivers ? id.rightJustified(6, u'0') : id].append(i);
    }
    // The last day of the month; adding a month and going back one day copes with short months and
    // leap years.
    const QDate last = month.addMonths(1).addDays(-1);
    TStatement insert(
        db, drivers ? u"insert into InvoicesDriver (DriverID, DriverInvoice, FromDate, ToDate,"
                      " InvoiceDate, InvoiceTotal) values (?,?,?,?,?,?)"_s
                    : u"insert into InvoicesCustomer (CustomerInvoice, CustomerID, FromDate,"
                      " ToDate, InvoiceDate, DueDate) values (?,?,?,?,?,?)"_s);
    for (const QList<int>& indexes : byPerson) {
        const int number = next++;
        double total = 0;
        for (int index : indexes) {
            TDemoJob& job = jobs[index];
            (drivers ? job.DriverInvoice : job.CustomerInvoice) = QString::number(number);
            total += job.Redemption;
        }
        // Every index in the group shares one person, so the unpadded id is taken from the group's
        // first job.
        const QString& person =
            drivers ? jobs.at(indexes.first()).DriverID : jobs.at(indexes.first()).CustomerID;
        // Resets the single prepared statement so it can be reused for each person.
        insert.Reset();
        if (drivers) {
            insert.Bind(1, TValue::Text(person));
            insert.Bind(2, TValue::Int(number));
            insert.Bind(6, TValue::Float(total));
        } else {
            insert.Bind(1, TValue::Int(number));
            insert.Bind(2, TValue::Text(person));
            // The due date is the 20th of the month after the period.
            insert.Bind(6, Day(QDate(last.year(), last.month(), 20).addMonths(1)));
        }
        insert.Bind(3, Day(month));
        insert.Bind(4, Day(last));
        insert.Bind(5, Day(last));
        insert.Execute();
    }
}

// Moves the demo's own invoice numbers by the offset, in both the invoices and their jobs:
// all of them at first, later only those parked.
void MoveDemoInvoices(TDatabase& db, int customerOffset, int driverOffset, int from)
{
    // Job invoice columns hold text, hence the integer cast. The first call (from 0) moves every
    // existing invoice up by the offset. The last call touches only numbers at or above the parked
    // level, which leaves the archive's lower numbers alone.
    db.ExecScript(u"update InvoicesCustomer set CustomerInvoice = CustomerInvoice + %1"
                  " where CustomerInvoice >= %3;"
                  " update DispatchesOld set CustomerInvoice = CustomerInvoice + %1"
                  " where cast(CustomerInvoice as integer) >= %3;"
                  " update InvoicesDriver set DriverInvoice = DriverInvoice + %2"
                  " where DriverInvoice >= %3;"
                  " update DispatchesOld set DriverInvoice = DriverInvoice + %2"
                  " where cast(DriverInvoice as integer) >= %3;"_s.arg(customerOffset)
                      .arg(driverOffset)
                      .arg(from));
}

// Working days of the period with their share: weekdays busy, Saturdays quiet, Sundays closed.
QList<std::pair<QDate, int>> ArchiveDays(const QDate& first, const QDate& end, qint64 jobs)
{
    // Each Monday to Saturday gets a share, weighted 8 for weekdays and 1 for Saturdays. Shares
    // are taken as differences of rounded-down running totals, so they always add up to the
    // requested jobs exactly. One Monday-to-Saturday week weighs 41, so 82 jobs give each weekday
    // 16 and Saturday 2. The 64-bit product avoids overflow for a million jobs.
    QList<std::pair<QDate, int>> days;
    qint64 weights = 0;
    for (QDate day = first; day < end; day = day.addDays(1))
        if (day.dayOfWeek() != Qt::Sunday)
            weights += day.dayOfWeek() == Qt::Saturday ? 1 : 8;
    qint64 weightSoFar = 0;
    qint64 jobsSoFar = 0;
    for (QDate day = first; day < end; day = day.addDays(1)) {
        if (day.dayOfWeek() == Qt::Sunday)
            continue;
        weightSoFar += day.dayOfWeek() == Qt::Saturday ? 1 : 8;
        const qint64 upTo = jobs * weightSoFar / weights;
        days.append({day, static_cast<int>(upTo - jobsSoFar)});
        jobsSoFar = upTo;
    }
    return days;
}

} // namespace

TScaleCount AddScale(TDatabase& db, const QDate& today, const TScale& scale,
                     const std::function<void(const QString&)>& progress)
{
    // Reporting progress is optional; with an empty function, say does nothing.
    const auto say = [&](const QString& line) {
        if (progress)
            progress(line);
    };
    TDemoDice dice;
    TScaleCount count;

    // Customers: the demo's own first (for the job maker), then the new ones.
    std::deque<TCustomerInfo> infos(CustomerInfos().cbegin(), CustomerInfos().cend());
    const int demoCustomers = static_cast<int>(infos.size());
    // New customers are numbered on from the demo's count, and none are added when the scale asks
    // for no more customers than the demo already has.
    for (int n = demoCustomers; n < scale.Customers; ++n)
        infos.push_back(ScaleCustomer(dice, n + 1));
    QList<TDemoCustomer> customers;
    for (const TCustomerInfo& info : infos)
        customers.append(MakeCustomer(dice, info));
    // The job maker draws from the demo's customers as well as the new ones, but only the new rows
    // are written.
    TDemoJobMaker maker(dice, customers);
    {
        TTransaction transaction(db);
        WriteCustomerRows(db, dice, customers.mid(demoCustomers), today);
        count.Customers = static_cast<int>(customers.size()) - demoCustomers;
        count.JobsToday = AddTodaysJobs(db, dice, maker, today, scale.JobsToday);
        // Parks every existing demo invoice high before any archive invoice is numbered.
        MoveDemoInvoices(db, ParkedInvoices, ParkedInvoices, 0);
        transaction.Commit();
    }
    say(u"%1 customers and %2 of today's jobs added"_s.arg(count.Customers).arg(count.JobsToday));

    const QDate end = ArchiveStart(today);
    const QDate first = end.addYears(-scale.Years);
    int nextCustomer = FirstCustomerInvoice;
    int nextDriver = FirstDriverInvoice;
    QList<TDemoJob> month;
    const auto writeMonth = [&] {
        if (month.isEmpty())
            return;
        // The invoicing period runs from the first day of the month of the month's first job.
        const QDate start(month.first().DateIn.year(), month.first().DateIn.month(), 1);
        TTransaction transaction(db);
        InvoiceMonth(db, month, start, false, nextCustomer);
        InvoiceMonth(db, month, start, true, nextDriver);
        WriteJobs(db, u"DispatchesOld"_s, month);
        transaction.Commit();
        count.ArchivedJobs += month.size();
        // Reports progress after each December and after the month just before the archive ends.
        if (start.month() == 12 || start.addMonths(1) == end)
            say(u"archive up to %1: %2 jobs"_s.arg(start.toString(u"MMMM yyyy"_s))
                    .arg(count.ArchivedJobs));
        month.clear();
    };
    for (const auto& [day, jobs] : ArchiveDays(first, end, scale.ArchivedJobs)) {
        // Days arrive in order, so a change of month means the previous month is complete.
        if (!month.isEmpty() && month.first().DateIn.month() != day.month())
            writeMonth();
        QList<TDemoJob> dayJobs;
        dayJobs.reserve(jobs);
        for (int i = 0; i < jobs; ++i)
            dayJobs.append(maker.RandomJob(day, dice.Between(DayStart, DayEnd)));
        std::stable_sort(dayJobs.begin(), dayJobs.end(),
                         [](const TDemoJob& a, const TDemoJob& b) { return a.TimeIn < b.TimeIn; });
        for (int i = 0; i < dayJobs.size(); ++i) {
            // Archive job references restart at 1 each day.
            dayJobs[i].JobRef = i + 1;
            maker.Advance(dayJobs[i], Completed);
        }
        month.append(dayJobs);
    }
    writeMonth();
    // Counts are the numbers handed out, taken from how far each counter advanced.
    count.CustomerInvoices = nextCustomer - FirstCustomerInvoice;
    count.DriverInvoices = nextDriver - FirstDriverInvoice;

    TTransaction transaction(db);
    // Brings each parked invoice down to its original number plus the count, so the demo's
    // invoices follow straight after the archive's.
    MoveDemoInvoices(db, count.CustomerInvoices - ParkedInvoices,
                     count.DriverInvoices - ParkedInvoices, ParkedInvoices);
    transaction.Commit();
    return count;
}

} // namespace DemoData
