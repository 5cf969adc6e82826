#include "server/modules/InvoiceRun.h"

#include "protocol/DateNumber.h"
#include "server/core/CallContext.h"
#include "server/core/ClientSession.h"
#include "server/core/Server.h"
#include "server/core/ServerLog.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"
#include "server/modules/CustomerIdList.h"

#include <QLocale>
#include <QTimer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
// The names that differ between customer and driver invoicing.
struct TInvoiceNames {
    QString PersonField;  // of DispatchesOld and the invoice table
    QString InvoiceField; // of DispatchesOld and the invoice table
    QString InvoiceTable;
    QString Amount;    // what one job adds to the invoice
    QString SetAmount; // the amount's parts: Null becomes 0, as the invoice counts it
    QString Insert;    // the invoice row: number, person, from, to, invoice date, last value
    QString Title;
};

const TInvoiceNames& NamesOf(TInvoiceRun::TKind kind)
{
    static const TInvoiceNames customer{
        u"CustomerID"_s,
        u"CustomerInvoice"_s,
        u"InvoicesCustomer"_s,
        u"coalesce(Charge, 0) + coalesce(CallOutCharge, 0) + coalesce(WeightCharge, 0)"
        " + coalesce(VanHireCharge, 0)"_s,
        u", Charge = coalesce(Charge, 0), CallOutCharge = coalesce(CallOutCharge, 0),"
        " WeightCharge = coalesce(WeightCharge, 0), VanHireCharge = coalesce(VanHireCharge, 0)"_s,
        u"insert into InvoicesCustomer (CustomerInvoice, CustomerID, FromDate, ToDate,"
        " InvoiceDate, DueDate) values (?, ?, ?, ?, ?, ?)"_s,
        u"Customer"_s};
    static const TInvoiceNames driver{
        u"DriverID"_s,
        u"DriverInvoice"_s,
        u"InvoicesDriver"_s,
        u"coalesce(Redemption, 0)"_s,
        {},
        u"insert into InvoicesDriver (DriverInvoice, DriverID, FromDate, ToDate, InvoiceDate,"
        " InvoiceTotal) values (?, ?, ?, ?, ?, ?)"_s,
        u"Driver"_s};
    return kind == TInvoiceRun::TKind::Customer ? customer : driver;
}

// Archived jobs of the period that may be invoiced: delivered, cancelled by nobody, and on
// no invoice of this kind yet.
QString OpenJobs(const TInvoiceNames& names)
{
    return u"DateIn >= :start and DateIn < :after and Cancelled = 0 and CustomerCancelled = 0"
           " and (JobDelivered <> 0 or TimeDelivered is not null)"
           " and (%1 is null or %1 = '')"_s.arg(names.InvoiceField);
}

void BindPeriod(TStatement& statement, const TInvoiceRun::TPeriod& period)
{
    statement.Bind(u"start"_s, TValue::Float(std::floor(period.Start)));
    statement.Bind(u"after"_s, TValue::Float(std::floor(period.End) + 1));
}

QString Money(double amount)
{
    const QString digits =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(std::abs(amount), 'f', 2);
    return (amount < -0.005 ? u"-$"_s : u"$"_s) + digits;
}

QString Day(double date)
{
    return DateNumber::ToDate(date).toString(u"dd/MM/yyyy"_s);
}
} // namespace

TInvoiceRun::TInvoiceRun(TServer& server, TClientSession& requester, TKind kind,
                         const TPeriod& period, const QStringList& persons)
    : QObject(&server)
    , FServer(server)
    , FRequester(&requester)
    , FRequesterName(requester.UserName())
    , FKind(kind)
    , FPeriod(period)
    , FPersons(persons)
    , FEveryone(persons.isEmpty())
{
    // A restart closes the database under the run; what was committed stays.
    connect(&server, &TServer::Restarted, this, [this] { Finish(u"the server was restarted"_s); });
}

QString TInvoiceRun::What() const
{
    return NamesOf(FKind).Title + u" invoice generation"_s;
}

void TInvoiceRun::Start()
{
    ServerLog::Info(u"%1 for %2 started: jobs from %3 to %4, invoice date %5"_s.arg(
        What(), FRequesterName, Day(FPeriod.Start), Day(FPeriod.End), Day(FPeriod.Account)));
    QTimer::singleShot(0, this, &TInvoiceRun::RunSlice);
}

std::optional<QString> TInvoiceRun::NextPerson()
{
    if (!FEveryone)
        return FNext < FPersons.size() ? std::optional(FPersons.at(FNext++)) : std::nullopt;
    // Every person with archived jobs, one index step at a time, so that no slice has to
    // list them all first; those with nothing open cost one empty update.
    const QString field = NamesOf(FKind).PersonField;
    TStatement next(FServer.Db(),
                    u"select min(%1) from DispatchesOld where %1 > :last"_s.arg(field));
    next.Bind(u"last"_s, TValue::Text(FLastPerson));
    if (!next.Step() || next.IsNull(0))
        return std::nullopt;
    FLastPerson = next.Text(0);
    return FLastPerson;
}

void TInvoiceRun::RunSlice()
{
    if (FFinished)
        return;
    if (!FServer.Db().IsOpen()) {
        Finish(u"the database is closed"_s);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    try {
        while (slice.elapsed() < SliceMs) {
            const std::optional<QString> person = NextPerson();
            if (!person) {
                Finish({});
                return;
            }
            if (!person->trimmed().isEmpty())
                InvoicePerson(*person);
        }
    } catch (const TDbError& failure) {
        Finish(failure.Message());
        return;
    }
    // A timer, not a posted call: the event loop reads the sockets of the other sessions
    // before the next slice starts.
    QTimer::singleShot(1, Qt::PreciseTimer, this, &TInvoiceRun::RunSlice);
}

bool TInvoiceRun::InvoicePerson(const QString& person)
{
    const TInvoiceNames& names = NamesOf(FKind);
    TDatabase& db = FServer.Db();
    TTransaction transaction(db);
    // Runs of other servers on the same database take turns with this one, an invoice at a
    // time, as runs of one server do.
    db.Store().Serialize(u"invoices"_s);

    TStatement next(db, u"select coalesce(max(%1), 0) + 1 from %2"_s.arg(names.InvoiceField,
                                                                         names.InvoiceTable));
    next.Step();
    const qint64 number = next.Int(0);

    TStatement stamp(db,
                     u"update DispatchesOld set %1 = :number%2 where %3 = :person and %4"_s.arg(
                         names.InvoiceField, names.SetAmount, names.PersonField, OpenJobs(names)));
    stamp.Bind(u"number"_s, TValue::Text(QString::number(number)));
    stamp.Bind(u"person"_s, TValue::Text(person));
    BindPeriod(stamp, FPeriod);
    if (stamp.Execute() == 0)
        return false; // nothing open, or another run was first: no empty invoice

    // The person's id as the jobs spell it, and what the invoice comes to.
    TStatement sum(db, u"select min(%1), sum(%2) from DispatchesOld where %3 = :number"_s.arg(
                           names.PersonField, names.Amount, names.InvoiceField));
    sum.Bind(u"number"_s, TValue::Text(QString::number(number)));
    sum.Step();
    const QString personId = sum.Text(0);
    const double total = sum.Float(1);

    TStatement insert(db, names.Insert);
    insert.Bind(1, TValue::Int(static_cast<qint32>(number)));
    insert.Bind(2, TValue::Text(personId));
    insert.Bind(3, TValue::DateTime(std::floor(FPeriod.Start)));
    insert.Bind(4, TValue::DateTime(std::floor(FPeriod.End)));
    insert.Bind(5, TValue::DateTime(FPeriod.Account));
    insert.Bind(6, FKind == TKind::Customer ? TValue::DateTime(FPeriod.Due) : TValue::Float(total));
    insert.Execute();
    transaction.Commit();

    ++FInvoices;
    FTotal += total;
    return true;
}

void TInvoiceRun::Finish(const QString& failure)
{
    if (FFinished)
        return;
    FFinished = true;
    const QString made = u"%1 invoice(s) made, total %2"_s.arg(FInvoices).arg(Money(FTotal));
    QString text;
    if (failure.isEmpty()) {
        text = u"%1 has been completed: %2."_s.arg(What(), made);
        ServerLog::Info(u"%1 for %2 completed: %3"_s.arg(What(), FRequesterName, made));
    } else {
        text = u"%1 failed: %2. Before that %3."_s.arg(What(), failure, made);
        ServerLog::Warning(
            u"%1 for %2 failed: %3; %4"_s.arg(What(), FRequesterName, failure, made));
    }
    if (FRequester)
        FRequester->SendBroadcast(text);
    deleteLater();
}

namespace {
// A date value of the request, or a refusal naming it.
double RequireDate(const TCodedRequest& request, int position, const QString& what)
{
    const TValue value =
        position < request.Params.size() ? request.Params.at(position).Value : TValue();
    const bool isDate = value.Type() == TFieldType::DateTime || value.Type() == TFieldType::Float ||
                        value.Type() == TFieldType::Int;
    if (value.IsNull() || !isDate || value.AsFloat() < 1)
        throw TDbError(u"the %1 (FastAdd%2) is not a date"_s.arg(what).arg(position));
    return value.AsFloat();
}

TInvoiceRun::TPeriod PeriodOf(const TCodedRequest& request, bool withDue)
{
    TInvoiceRun::TPeriod period;
    period.Start = RequireDate(request, 0, u"start date"_s);
    period.End = RequireDate(request, 1, u"end date"_s);
    period.Account = RequireDate(request, 2, u"account date"_s);
    period.Due = withDue ? RequireDate(request, 3, u"due date"_s) : 0;
    if (std::floor(period.Start) > std::floor(period.End))
        throw TDbError(u"the start date %1 is after the end date %2"_s.arg(Day(period.Start),
                                                                           Day(period.End)));
    return period;
}

// Refuses the request with the reason as its answer. A sender that does not wait for the
// answer drops it, so it hears the reason by a broadcast instead.
[[noreturn]] void Refuse(TCallContext& context, const TCodedRequest& request, const QString& what,
                         const QString& reason)
{
    ServerLog::Warning(u"%1 refused for %2 (%3): %4; nothing was invoiced"_s.arg(
        what, context.Session().UserName(), context.Session().Peer(), reason));
    const QString text = u"%1 was refused: %2. Nothing was invoiced."_s.arg(what, reason);
    if (!request.Reply)
        context.Session().SendBroadcast(text);
    throw TDbError(text);
}

void StartRun(TCallContext& context, const TCodedRequest& request, TInvoiceRun::TKind kind)
{
    const bool customers = kind == TInvoiceRun::TKind::Customer;
    const QString what =
        customers ? u"Customer invoice generation"_s : u"Driver invoice generation"_s;
    TInvoiceRun::TPeriod period;
    QStringList persons;
    try {
        period = PeriodOf(request, customers);
    } catch (const TDbError& failure) {
        Refuse(context, request, what, failure.Message());
    }
    if (customers) {
        const QString list =
            request.Params.size() > 4 ? request.Params.at(4).Value.AsString() : QString();
        const CustomerIdList::TParsed parsed = CustomerIdList::Parse(list);
        if (!parsed.Error.isEmpty())
            Refuse(context, request, what, u"the customer list is not valid: "_s + parsed.Error);
        persons = parsed.Ids;
    }
    // Owned by the server; deletes itself when it has told the requester.
    auto* run = new TInvoiceRun(context.Server(), context.Session(), kind, period, persons);
    run->Start();
}
} // namespace

void RegisterInvoiceRuns(TServer& server)
{
    auto& registry = server.Registry();
    registry.AddCoded(1001, [](TCallContext& context, const TCodedRequest& request) {
        StartRun(context, request, TInvoiceRun::TKind::Customer);
    });
    registry.AddCoded(1005, [](TCallContext& context, const TCodedRequest& request) {
        StartRun(context, request, TInvoiceRun::TKind::Driver);
    });
}
