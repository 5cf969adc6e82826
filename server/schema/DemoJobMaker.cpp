/*
 * Builds the demo dispatch jobs: customers with their places and references, bookings priced from
 * the zone and rate tables, their progress through the dispatch stages, whole days of jobs for
 * today and the archive, and month-end invoice numbers. Every random choice comes from one shared
 * TDemoDice, so the data depends on the order and number of draws: adding, removing or reordering
 * a draw anywhere shifts everything drawn after it. TDemoJobMaker keeps references to the dice and
 * the customer list, and its NewJob is the shared core of RandomJob and RegularJob. Advance then
 * fills in the stage times and flags. TodaysJobs and ArchivedJobs are built on DayJobs, and
 * InvoiceJobs stamps invoice numbers into the archived jobs in place.
 */
#include "server/schema/DemoJobMaker.h"

#include "server/schema/Schema.h"

#include <QMap>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace DemoData {

namespace {

QString PersonName(TDemoDice& dice)
{
    // The operands of + have no fixed evaluation order, so drawing both names inline could swap
    // the two draws between compilers; the local variable pins the order.
    const QString first = dice.Pick(FirstNames); // drawn before the last name, always
    return first + u' ' + dice.Pick(LastNames);
}

// The zone count the booking screen finds: the customer's zone exception either way
// round, else the zone matrix.
int JourneyZones(const QString& customer, const QString& origin, const QString& destination)
{
    // The first exception that matches the pair in either direction wins, so a customer with an
    // exception for A to B also gets it for B to A.
    for (const TZoneExceptionInfo& info : ZoneExceptions())
        if (info.Customer == customer &&
            ((info.Origin == origin && info.Destination == destination) ||
             (info.Origin == destination && info.Destination == origin)))
            return info.Zones;
    // Without an exception, the count comes from the matrix entry for the two areas' zones.
    return ZoneMatrix(AreaZone(origin), AreaZone(destination));
}

// Charge and redemption by the first rule that applies: time-frame exception (flat, then per
// zone), rate exception for the zone count (flat, then per zone), the customer's rates.
void ApplyRates(const TCustomerInfo& customer, TDemoJob& job)
{
    // The time frame's factor scales every per-zone price. Flat time-frame exceptions ignore it,
    // but flat rate exceptions still use it; for example, a customer rate of 5 per zone over 3
    // zones at factor 1.5 gives a charge of 22.5.
    const double factor = BillFactor(job.TimeFrameID);
    const double zones = job.Zones;
    if (const TRateInfo* frame = FindRate(TimeFrameExceptions(), customer.Id, job.TimeFrameID)) {
        job.Charge = frame->Flat ? frame->Rate : zones * frame->Rate * factor;
        job.Redemption = frame->Flat ? frame->Redemption : zones * frame->Redemption * factor;
    } else if (const TRateInfo* rate =
                   FindRate(RateExceptions(), customer.Id, QString::number(job.Zones))) {
        // A flat rate exception is still multiplied by the factor, unlike a flat time-frame
        // exception above.
        job.Charge = rate->Flat ? rate->Rate * factor : zones * rate->Rate * factor;
        job.Redemption = rate->Flat ? rate->Redemption * factor : zones * rate->Redemption * factor;
    } else {
        job.Charge = zones * customer.ZoneRate * factor;
        job.Redemption = zones * customer.ZoneRedemption * factor;
    }
}

// The first 25 kilograms are free; every WeightLimit kilograms over them cost WeightCharge.
constexpr double FreeWeight = 25;
// These defaults are used by AddExtras for randomly added call-out and van-hire charges.
constexpr double DefaultCallOutCharge = 4.5;
constexpr double DefaultVanHireCharge = 10.0;

void SetWeight(const TCustomerInfo& customer, TDemoJob& job, double weight)
{
    job.Weight = weight;
    // The charge is proportional, not stepped. With a WeightCharge of 2 per WeightLimit of 10 kg,
    // a 45 kg job costs 2 / 10 * 20 = 4. A zero WeightLimit, or a weight of 25 kg or less, gives
    // no charge.
    job.WeightCharge = weight > FreeWeight && customer.WeightLimit != 0
                           ? customer.WeightCharge / customer.WeightLimit * (weight - FreeWeight)
                           : 0;
}

void AddPlace(QList<TPlace>& places, const TPlace& place)
{
    // Addresses are matched without regard to case and the first entry is kept, so the customer's
    // own address stays at index 0.
    for (const TPlace& known : places)
        if (known.Address.compare(place.Address, Qt::CaseInsensitive) == 0)
            return;
    places.append(place);
}

TPlace RandomPlace(TDemoDice& dice)
{
    const TAreaInfo& area = dice.Pick(Areas());
    // The street number is drawn from 1 to 250, and the street comes from the same area whose name
    // becomes the place's area.
    return {u"%1 %2"_s.arg(dice.Between(1, 250)).arg(dice.Pick(area.Streets)), area.Name};
}

} // namespace

TDemoCustomer MakeCustomer(TDemoDice& dice, const TCustomerInfo& info)
{
    TDemoCustomer customer;
    customer.Info = &info;
    // Index 0 is always the customer's own address; OtherPlace and RegularJob rely on this.
    customer.Places.append({info.Street, info.Area});
    // Duplicate places are dropped by AddPlace, so a customer can end up with fewer than the
    // partners drawn.
    const int partners = dice.Chance(80) ? dice.Between(2, 5) : 0;
    for (int i = 0; i < partners; ++i)
        AddPlace(customer.Places, RandomPlace(dice));
    customer.References = info.References;
    // Department references are drawn only when the catalogue gives none. Repeats are skipped, so
    // 2 to 4 draws can yield fewer references.
    if (customer.References.isEmpty() && dice.Chance(60))
        for (int i = dice.Between(2, 4); i > 0; --i)
            if (const QString ref = dice.Pick(Departments); !customer.References.contains(ref))
                customer.References.append(ref);
    // A regular's other end and reference are always added, so a standing booking's place and
    // reference also show up in random jobs for that customer.
    for (const TRegularInfo& regular : Regulars()) {
        if (regular.Customer != info.Id)
            continue;
        AddPlace(customer.Places, regular.Other);
        if (!customer.References.contains(regular.Reference))
            customer.References.append(regular.Reference);
    }
    return customer;
}

TDemoJobMaker::TDemoJobMaker(TDemoDice& dice, const QList<TDemoCustomer>& customers)
    : FDice(dice)
    , FCustomers(customers)
{
    // The total volume is the range PickCustomer draws from, so each customer's chance is its
    // Volume divided by this sum.
    for (const TDemoCustomer& customer : customers)
        FTotalVolume += customer.Info->Volume;
    // Driver IDs are the 1-based positions in DriverInfos, written as strings; inactive drivers
    // keep their numbers but are never chosen.
    for (int i = 0; i < DriverInfos().size(); ++i)
        if (DriverInfos().at(i).Active)
            FDrivers.append(QString::number(i + 1));
}

const TDemoCustomer& TDemoJobMaker::PickCustomer()
{
    // The ticket falls in [0, total) and is walked down the customers. For volumes 5, 3 and 2 and
    // a ticket of 6: 6 - 5 = 1, then 1 - 3 = -2, so the second customer is chosen.
    int ticket = FDice.Below(FTotalVolume);
    for (const TDemoCustomer& customer : FCustomers) {
        ticket -= customer.Info->Volume;
        if (ticket < 0)
            return customer;
    }
    return FCustomers.first();
}

const TDemoCustomer& TDemoJobMaker::CustomerById(const QString& id) const
{
    for (const TDemoCustomer& customer : FCustomers)
        if (customer.Info->Id == id)
            return customer;
    // An unknown ID falls back to the first customer rather than failing.
    return FCustomers.first();
}

TPlace TDemoJobMaker::OtherPlace(const TDemoCustomer& customer)
{
    // Drawing from 1 skips index 0, the customer's own address, so a stored partner is used 70% of
    // the time.
    if (customer.Places.size() > 1 && FDice.Chance(70))
        return customer.Places.at(FDice.Between(1, static_cast<int>(customer.Places.size()) - 1));
    return RandomPlace(FDice);
}

TRoute TDemoJobMaker::RandomRoute(const TDemoCustomer& customer)
{
    // Routes run from the customer 75% of the time, to the customer 20% and between two other
    // places 5%.
    const int roll = FDice.Below(100);
    const int orientation = roll < 75 ? 0 : roll < 95 ? 1 : 2;
    const TPlace own = customer.Places.first();
    TPlace other = OtherPlace(customer);
    // This exact-text check keeps a job from starting and ending at the customer's own address.
    if (other.Address == own.Address)
        other = RandomPlace(FDice);
    if (orientation == 0)
        return {0, own, other};
    if (orientation == 1)
        return {1, other, own};
    return {2, other, RandomPlace(FDice)};
}

QString TDemoJobMaker::ChooseTimeFrame(const TDemoCustomer& customer, int zones)
{
    // Each of this customer's time-frame exceptions gets a 40% chance in table order, and one dice
    // draw is spent per exception tried.
    for (const TRateInfo& exception : TimeFrameExceptions())
        if (exception.Customer == customer.Info->Id && FDice.Chance(40))
            return exception.Key;
    // Rolls 0–14 give U, 15–20 give D and 21–23 give A. Rolls 24–29 give E only where the zone's
    // default is S; everything else gets the zone's default.
    const int roll = FDice.Below(100);
    if (roll < 15)
        return u"U"_s;
    if (roll < 21)
        return u"D"_s;
    if (roll < 24)
        return u"A"_s;
    if (roll < 30 && ZoneTimeFrame(zones) == u"S")
        return u"E"_s;
    return ZoneTimeFrame(zones);
}

TDemoJob TDemoJobMaker::NewJob(const TDemoCustomer& customer, const QDate& day, int timeIn,
                               const TRoute& route)
{
    const TCustomerInfo& info = *customer.Info;
    TDemoJob job;
    job.CustomerID = info.Id;
    job.CustomerContact = FDice.Chance(70) ? info.Contact : PersonName(FDice);
    // A reference-locked customer always uses a stored reference; otherwise a stored one is used
    // 80% of the time and a PO number the rest.
    const bool stored =
        info.ReferenceLocked || (!customer.References.isEmpty() && FDice.Chance(80));
    job.CustomerRef =
        stored ? FDice.Pick(customer.References) : u"PO %1"_s.arg(FDice.Between(1000, 99999));
    if (FDice.Chance(25))
        job.CustomerRef2 = u"ORD-%1"_s.arg(FDice.Between(10000, 99999));
    job.DateIn = day;
    job.TimeIn = timeIn;
    job.Orientation = route.Orientation;
    job.OriginAddress = route.Origin.Address;
    job.OriginArea = route.Origin.Area;
    job.DestinationAddress = route.Destination.Address;
    job.DestinationArea = route.Destination.Area;
    // The customer's own contact goes at whichever end is the customer; the other end gets a drawn
    // name or, 40% of the time, a desk.
    job.OriginContact = route.Orientation == 0 ? job.CustomerContact : PersonName(FDice);
    job.DestinationContact = route.Orientation == 1
                                 ? job.CustomerContact
                                 : (FDice.Chance(60) ? PersonName(FDice) : FDice.Pick(Desks));
    // Zones must come before the time frame, because ChooseTimeFrame uses the zone count, and
    // ApplyRates needs both.
    job.Zones = JourneyZones(info.Id, job.OriginArea, job.DestinationArea);
    job.TimeFrameID = ChooseTimeFrame(customer, job.Zones);
    ApplyRates(info, job);
    // Harbour customers' jobs are entered by the harbour user half the time. All other jobs are
    // split 75% call taker and 25% dispatcher.
    job.WhoCreated = HarbourCustomers.contains(info.Id) && FDice.Chance(50)
                         ? u"harbour"_s
                         : (FDice.Chance(75) ? u"calltaker"_s : u"dispatcher"_s);
    return job;
}

void TDemoJobMaker::AddExtras(const TDemoCustomer& customer, TDemoJob& job)
{
    const bool heavy = FDice.Chance(8);
    // 8% of jobs are heavy at 26 to 120 kg; the rest weigh 0.5 to 10 kg in half-kilogram steps,
    // below the free weight.
    SetWeight(*customer.Info, job, heavy ? FDice.Between(26, 120) : FDice.Between(1, 20) * 0.5);
    if (heavy && FDice.Chance(50))
        job.VanHireCharge = DefaultVanHireCharge;
    if (FDice.Chance(4))
        job.CallOutCharge = DefaultCallOutCharge;
    if (FDice.Chance(12))
        job.Notes = FDice.Pick(JobNotes);
}

TDemoJob TDemoJobMaker::RandomJob(const QDate& day, int timeIn)
{
    const TDemoCustomer& customer = PickCustomer();
    TDemoJob job = NewJob(customer, day, timeIn, RandomRoute(customer));
    AddExtras(customer, job);
    return job;
}

TDemoJob TDemoJobMaker::RegularJob(const TRegularInfo& regular, const QDate& day)
{
    const TDemoCustomer& customer = CustomerById(regular.Customer);
    const TPlace& own = customer.Places.first();
    const TRoute route =
        regular.ToCustomer ? TRoute{1, regular.Other, own} : TRoute{0, own, regular.Other};
    // NewJob still makes its random draws even though most of its choices are overwritten below,
    // which keeps the dice sequence the same. The time is the regular's time plus 0 to 59 seconds.
    TDemoJob job = NewJob(customer, day, regular.TimeIn + FDice.Below(60), route);
    job.CustomerRef = regular.Reference;
    job.CustomerContact = customer.Info->Contact;
    (regular.ToCustomer ? job.DestinationContact : job.OriginContact) = job.CustomerContact;
    (regular.ToCustomer ? job.OriginContact : job.DestinationContact) = regular.OtherContact;
    // The regular's own time frame replaces the drawn one, so the rates must be applied again.
    job.TimeFrameID = regular.TimeFrame;
    ApplyRates(*customer.Info, job);
    // At 1 kg the job stays under the free weight, so it has no weight charge.
    SetWeight(*customer.Info, job, 1);
    job.Notes = regular.Notes;
    job.RegularID = regular.Id;
    job.PlannedDriver = regular.DriverID;
    job.WhoCreated = Schema::AdminName;
    return job;
}

int TDemoJobMaker::Later(int seconds, int lowMinutes, int highMinutes)
{
    // Minutes are turned into seconds; for example, Later(27000, 3, 15) gives a time from 27180 to
    // 27900.
    return seconds + FDice.Between(lowMinutes * 60, highMinutes * 60);
}

void TDemoJobMaker::Advance(TDemoJob& job, unsigned stages)
{
    // now follows the last stamped stage, so each time lies after the one before.
    int now = job.TimeIn;
    if (stages & Allocate)
        job.DriverID = job.PlannedDriver.isEmpty() ? FDice.Pick(FDrivers) : job.PlannedDriver;
    if (stages & StampOut)
        now = job.TimeOut = Later(now, 3, 15);
    if (stages & ServerDispatch)
        job.Status = 1;
    if (stages & Acknowledge) {
        job.JobAcknowledged = true;
        now = job.TimeAcknowledged = Later(now, 2, 10);
        job.Status = 2;
    }
    if (stages & Deliver) {
        job.JobDelivered = true;
        // Travel time grows with the zones: a 2-zone job is delivered 22 to 43 minutes after
        // acknowledgement.
        now = job.TimeDelivered = Later(now, 10 + 6 * job.Zones, 25 + 9 * job.Zones);
        job.Status = 3;
        // A desk cannot sign, so a drawn first name signs instead.
        job.SignedFor = Desks.contains(job.DestinationContact) ? FDice.Pick(FirstNames)
                                                               : job.DestinationContact;
    }
    // A cancellation with no earlier stages is timed from the call itself.
    if (stages & (CustomerCancel | DispatcherCancel))
        now = job.TimeCancelled = Later(now, 5, 30);
    // Both flags are assigned outright, so a stage set without cancellation clears them.
    job.CustomerCancelled = (stages & CustomerCancel) != 0;
    job.Cancelled = (stages & DispatcherCancel) != 0;
    if (stages & InformDriver) {
        job.InformedOfCancel = true;
        job.TimeInformed = Later(now, 1, 5);
    }
}

// ------------------------------------------------------------------------------------------
// Days of jobs

namespace {

// Today's board: how many jobs stand at each state, in the order the day's work reaches them.
struct TStatePlan {
    unsigned Stages;
    int Count;
};

// The counts add up to 43, and the cancellations below bring the board to 48 states.
const QList<TStatePlan> TodaysProgress = {
    {Completed, 22},
    {Allocate | StampOut | ServerDispatch | Acknowledge, 6}, // in progress
    {Allocate | StampOut | ServerDispatch, 5},               // dispatched
    {Allocate | StampOut, 3},                                // pending, waiting for the server
    {Allocate, 2},                                           // pending, driver just chosen
    {0, 5},                                                  // pending, no driver
};

// Cancellations fall anywhere in the day.
const QList<TStatePlan> TodaysCancellations = {
    {DispatcherCancel, 1},
    {Allocate | StampOut | ServerDispatch | CustomerCancel | DispatcherCancel | InformDriver, 2},
    {CustomerCancel, 1},
    {Allocate | StampOut | ServerDispatch | CustomerCancel, 1},
};

QList<unsigned> TodaysStates(TDemoDice& dice)
{
    QList<unsigned> states;
    for (const TStatePlan& plan : TodaysProgress)
        states.append(QList<unsigned>(plan.Count, plan.Stages));
    for (const TStatePlan& plan : TodaysCancellations)
        for (int i = 0; i < plan.Count; ++i)
            states.insert(dice.Below(static_cast<int>(states.size())), plan.Stages);
    return states;
}

// Times are seconds after midnight: 07:30 is 27000 and 16:30 is 59400.
constexpr int DayStart = 7 * 3600 + 30 * 60;
constexpr int DayEnd = 16 * 3600 + 30 * 60;

// The day's jobs in order of their call, numbered from 1.
void NumberByTime(QList<TDemoJob>& jobs)
{
    // The sort is stable, so jobs with the same call time keep their build order, regulars first,
    // and the numbering is reproducible.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const TDemoJob& a, const TDemoJob& b) { return a.TimeIn < b.TimeIn; });
    for (int i = 0; i < jobs.size(); ++i)
        jobs[i].JobRef = i + 1;
}

QList<TDemoJob> DayJobs(TDemoDice& dice, TDemoJobMaker& maker, const QDate& day, int randomJobs,
                        bool withRegulars)
{
    QList<TDemoJob> jobs;
    if (withRegulars)
        for (const TRegularInfo& regular : Regulars())
            jobs.append(maker.RegularJob(regular, day));
    for (int i = 0; i < randomJobs; ++i)
        jobs.append(maker.RandomJob(day, dice.Between(DayStart, DayEnd)));
    NumberByTime(jobs);
    return jobs;
}

} // namespace

QList<TDemoJob> TodaysJobs(TDemoDice& dice, TDemoJobMaker& maker, const QDate& today)
{
    const QList<unsigned> states = TodaysStates(dice);
    // Regular jobs are counted against the states, so the day has exactly one job per state and
    // index i gets state i in call order.
    QList<TDemoJob> jobs =
        DayJobs(dice, maker, today, static_cast<int>(states.size() - Regulars().size()), true);
    for (int i = 0; i < jobs.size(); ++i)
        maker.Advance(jobs[i], states.at(i));
    return jobs;
}

QDate ArchiveStart(const QDate& today)
{
    // For any day in May, the archive starts on the first of February.
    return QDate(today.year(), today.month(), 1).addMonths(-3);
}

// Every day from the first of the month three months back up to yesterday; weekdays are
// busy, Saturdays quiet, Sundays closed.
QList<TDemoJob> ArchivedJobs(TDemoDice& dice, TDemoJobMaker& maker, const QDate& today)
{
    QList<TDemoJob> jobs;
    // The loop stops before today, so today's jobs are only those from TodaysJobs.
    for (QDate day = ArchiveStart(today); day < today; day = day.addDays(1)) {
        const int weekday = day.dayOfWeek();
        if (weekday == Qt::Sunday)
            continue;
        const bool saturday = weekday == Qt::Saturday;
        // Only one of the two ranges is drawn. Weekdays get 30 to 55 random jobs plus every
        // regular; Saturdays get 3 to 8 and no regulars.
        QList<TDemoJob> dayJobs = DayJobs(
            dice, maker, day, saturday ? dice.Between(3, 8) : dice.Between(30, 55), !saturday);
        for (TDemoJob& job : dayJobs)
            maker.Advance(job, Completed);
        jobs.append(dayJobs);
    }
    return jobs;
}

// ------------------------------------------------------------------------------------------
// Month-end invoices

namespace {

// These numbers keep rising across all invoiced months; customer and driver invoices use separate
// sequences.
constexpr int FirstCustomerInvoice = 71401;
constexpr int FirstDriverInvoice = 3001;

QDate MonthEnd(const QDate& first)
{
    return first.addMonths(1).addDays(-1);
}

// Numbers the month's invoices person by person and stamps the jobs with them.
template <typename Key>
void InvoiceMonth(QList<TDemoJob>& jobs, const QList<int>& month, QString TDemoJob::*id,
                  QString TDemoJob::*stamp, Key (*key)(const QString&), int& next,
                  QList<TInvoice>& invoices)
{
    // QMap orders the invoices by key, so customers are numbered in ID text order and drivers in
    // numeric order.
    QMap<Key, QList<int>> byPerson;
    for (int index : month)
        byPerson[key(jobs.at(index).*id)].append(index);
    // Every index in month is from one calendar month, so its first job gives the invoice period.
    const QDate from =
        QDate(jobs.at(month.first()).DateIn.year(), jobs.at(month.first()).DateIn.month(), 1);
    for (auto it = byPerson.cbegin(); it != byPerson.cend(); ++it) {
        TInvoice invoice{next++, jobs.at(it.value().first()).*id, from, MonthEnd(from)};
        for (int index : it.value()) {
            jobs[index].*stamp = QString::number(invoice.Number);
            invoice.Total += jobs.at(index).Redemption; // what a driver is paid
        }
        invoices.append(invoice);
    }
}

QString CustomerKey(const QString& id)
{
    return id;
}
int DriverKey(const QString& id)
{
    return id.toInt(); // drivers in numeric order
}

} // namespace

TInvoiceRun InvoiceJobs(QList<TDemoJob>& jobs, const QDate& today)
{
    const QDate currentMonth(today.year(), today.month(), 1);
    QMap<QDate, QList<int>> months;
    // Jobs of the current month are left without invoice numbers.
    for (int i = 0; i < jobs.size(); ++i)
        if (jobs.at(i).DateIn < currentMonth)
            months[QDate(jobs.at(i).DateIn.year(), jobs.at(i).DateIn.month(), 1)].append(i);
    TInvoiceRun run;
    int nextCustomer = FirstCustomerInvoice;
    int nextDriver = FirstDriverInvoice;
    // The months come in calendar order from the QMap. In each month, customer invoices are
    // numbered before driver invoices.
    for (const QList<int>& month : months) {
        InvoiceMonth(jobs, month, &TDemoJob::CustomerID, &TDemoJob::CustomerInvoice, &CustomerKey,
                     nextCustomer, run.Customers);
        InvoiceMonth(jobs, month, &TDemoJob::DriverID, &TDemoJob::DriverInvoice, &DriverKey,
                     nextDriver, run.Drivers);
    }
    return run;
}

} // namespace DemoData
