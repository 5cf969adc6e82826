// Invoice generation (coded messages 1001 and 1005) against a real kivo-server.
#include "protocol/DateNumber.h"
#include "protocol/Messages.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Registers TParamList with Qt's meta-type system, so badDates_data can store it with
// QTest::addColumn and badDates can read it back with QFETCH.
Q_DECLARE_METATYPE(TParamList)

namespace {
// How long Broadcasts keeps polling before it gives up and returns the texts it has.
constexpr int BroadcastWaitMs = 20000;

// Day numbers have a fractional part for the time of day: job 2's Day(2004, 2, 29) + 0.75 is late
// on 29 February.
double Day(int year, int month, int day)
{
    return DateNumber::FromDate(QDate(year, month, day));
}

// One archived job of the fixture.
struct TOldJob {
    // Each field becomes one column of the DispatchesOld row that AddFixture inserts.
    int JobRef;
    const char* Customer;
    double DateIn;
    double Charge;
    const char* Driver = "D1";
    // Stored as JobDelivered -1 when true and 0 when false; when true, TimeDelivered is also set.
    bool Delivered = true;
    bool Cancelled = false;
    bool CustomerCancelled = false;
    // An invoice number the job already carries; job 12's "500" matches the fixture's invoice row,
    // so runs must leave that job alone.
    const char* CustomerInvoice = nullptr;
    // The driver side of a job: drivers() expects 5 per job on each driver invoice.
    double Redemption = 5;
    // When true, CallOutCharge is stored as Null instead of a number, for
    // reportTotalWithNullCharge.
    bool NullCallOut = false;
};

// February 2004 is the period of the runs; jobs 1-9 of it may be invoiced.
const QList<TOldJob>& Jobs()
{
    // Built once and shared by every test; the trailing notes give the reason each of jobs 7 to 12
    // must stay off customer invoices.
    static const QList<TOldJob> jobs = {
        {1, "ACME", Day(2004, 2, 1), 10},
        {2, "ACME", Day(2004, 2, 29) + 0.75, 20, "D2"},
        {3, "O'BR", Day(2004, 2, 10), 30},
        {4, "A,B", Day(2004, 2, 11), 40, "D2"},
        {5, "A B", Day(2004, 2, 12), 50},
        {6, "ACME", Day(2004, 2, 13), 4, "D1", true, false, false, nullptr, 5, true},
        {7, "ACME", Day(2004, 2, 14), 100, "D1", true, true},                 // cancelled
        {8, "ACME", Day(2004, 2, 15), 100, "D1", true, false, true},          // customer cancelled
        {9, "ACME", Day(2004, 2, 16), 100, "D1", false},                      // not delivered
        {10, "ACME", Day(2004, 3, 1), 100},                                   // after the period
        {11, "ACME", Day(2004, 1, 31), 100},                                  // before it
        {12, "ACME", Day(2004, 2, 17), 100, "D1", true, false, false, "500"}, // invoiced
    };
    return jobs;
}

// Customers' open jobs in February: ACME 1, 2, 6 (10 + 20 + 6.50, job 6 being 4 + Null + 2.5
// + 0), O'BR 3, A,B 4, A B 5.
void AddFixture(TDatabase& db)
{
    using FixtureRows::Exec;
    // The ids hold an apostrophe, a comma and a space, which the customer-list syntax in
    // chosenCustomers and malformedCustomerList must handle.
    for (const char* id : {"ACME", "O'BR", "A,B", "A B"})
        Exec(db, u"insert into Customer (CustomerID, CustomerName, Active) values (?, ?, -1)"_s,
             {TValue::Text(QString::fromUtf8(id)), TValue::Text(QString::fromUtf8(id))});
    // Invoice 500 already exists, so new customer invoices are numbered from 501.
    Exec(db, u"insert into InvoicesCustomer (CustomerInvoice, CustomerID) values (500, 'ACME')"_s);
    // D1 already has driver invoice 70, so drivers() expects the new ones to be 71 and 72.
    Exec(db, u"insert into InvoicesDriver (DriverInvoice, DriverID) values (70, 'D1')"_s);
    for (const TOldJob& job : Jobs()) {
        const double charges = job.JobRef == 6 ? 1 : 0;
        // Job 6 gets Charge 4, a Null call-out and WeightCharge 2.5; the fixture's note counts
        // that as 6.50. Every other job carries its Charge alone.
        Exec(db,
             u"insert into DispatchesOld (JobRef, CustomerID, DateIn, Charge, CallOutCharge,"
             " WeightCharge, VanHireCharge, Redemption, DriverID, JobDelivered, TimeDelivered,"
             " Cancelled, CustomerCancelled, CustomerInvoice) values"
             " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {TValue::Small(qint16(job.JobRef)), TValue::Text(QString::fromUtf8(job.Customer)),
              TValue::DateTime(job.DateIn), TValue::Float(job.Charge),
              job.NullCallOut ? TValue::Null(TFieldType::Float) : TValue::Float(charges),
              TValue::Float(job.JobRef == 6 ? 2.5 : 0), TValue::Float(0),
              TValue::Float(job.Redemption), TValue::Text(QString::fromUtf8(job.Driver)),
              TValue::Int(job.Delivered ? -1 : 0),
              job.Delivered ? TValue::DateTime(0.5) : TValue::Null(TFieldType::DateTime),
              TValue::Int(job.Cancelled ? -1 : 0), TValue::Int(job.CustomerCancelled ? -1 : 0),
              job.CustomerInvoice ? TValue::Text(QString::fromUtf8(job.CustomerInvoice))
                                  : TValue::Null(TFieldType::Text)});
    }
}

// FastAdd0 to FastAdd3 are the start, end, invoice and due dates, as allCustomers reads them back
// from InvoicesCustomer. Driver runs are sent without the due date.
TParamList Period(bool withDue)
{
    TParamList params{
        TParam{u"FastAdd0"_s, TValue::DateTime(Day(2004, 2, 1))},
        TParam{u"FastAdd1"_s, TValue::DateTime(Day(2004, 2, 29))},
        TParam{u"FastAdd2"_s, TValue::DateTime(Day(2004, 3, 1))},
    };
    if (withDue)
        params.append(TParam{u"FastAdd3"_s, TValue::DateTime(Day(2004, 3, 15))});
    return params;
}

// FastAdd4 is the customer list; an empty text invoices every customer, as allCustomers shows.
TParamList CustomerRun(const QString& customers)
{
    TParamList params = Period(true);
    params.append(TParam{u"FastAdd4"_s, TValue::Text(customers)});
    return params;
}

// The broadcasts the client receives, waiting until there are `count`.
QStringList Broadcasts(TProtocolClient& client, int count = 1)
{
    QStringList texts;
    (void)QTest::qWaitFor(
        [&] {
            // Pinging on each poll collects frames the server pushed while the loop waits. Frames
            // of any other type taken here are dropped.
            client.Ping();
            for (const QCborMap& frame : client.TakeUnsolicited())
                if (frame.value(Msg::Type).toString() == Msg::Broadcast)
                    texts.append(frame.value(Msg::Text).toString());
            // On timeout the shorter list is returned; qWaitFor's result is ignored, so the
            // caller's comparison reports the shortfall.
            return texts.size() >= count;
        },
        BroadcastWaitMs);
    return texts;
}

// No unasked frame reaches the client for a while.
bool HeardNothing(TProtocolClient& client)
{
    // The second ping, after the 200 ms pause, gathers anything that arrived late before
    // HasUnsolicited is checked.
    client.Ping();
    QTest::qWait(200);
    client.Ping();
    return !client.HasUnsolicited();
}

QString NextBroadcast(TProtocolClient& client)
{
    // value(0) gives an empty text when nothing arrived, so a missing broadcast fails the
    // comparison instead of crashing.
    return Broadcasts(client).value(0);
}

// JobRef -> the invoice number stamped on the job (empty when none).
QMap<int, QString> Stamps(TProtocolClient& client, const QString& field)
{
    // field is pasted into the SQL text, so callers pass only a column name. Jobs without a stamp
    // give an empty text, which the tests check with isEmpty.
    const TResultSet rows =
        client.Query({u"select JobRef, %1 from DispatchesOld order by JobRef"_s.arg(field)});
    QMap<int, QString> stamps;
    for (int row = 0; row < rows.Rows.size(); ++row)
        stamps.insert(int(rows.Rows[row][0].AsInteger()), rows.Rows[row][1].AsString());
    return stamps;
}
} // namespace

// Every test starts from a new server holding AddFixture and one logged-in admin client.
class TInvoiceRunTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void allCustomers();
    void chosenCustomers_data();
    void chosenCustomers();
    void malformedCustomerList_data();
    void malformedCustomerList();
    void badDates_data();
    void badDates();
    void refusalAwaitedIsNotBroadcast();
    void secondRunInvoicesNothing();
    void concurrentRunsInvoiceOnce();
    void drivers();
    void reportTotalWithNullCharge();
    void broadcastReachesOnlyTheRequester();

private:
    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<TProtocolClient> FClient;
};

void TInvoiceRunTest::init()
{
    // The fixture is written before Start, so no test sees rows left by another.
    FServer = std::make_unique<TTestServer>();
    FServer->Prepare(AddFixture);
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
    FClient = FServer->ConnectAdmin();
}

void TInvoiceRunTest::cleanup()
{
    // The client goes first, so its connection closes while the server is still running.
    FClient.reset();
    FServer.reset();
}

void TInvoiceRunTest::allCustomers()
{
    FClient->SendCoded(1001, CustomerRun({}));
    // 156.50 is ACME 36.50 (10 + 20 + 6.50) plus O'BR 30, A,B 40 and A B 50.
    QCOMPARE(
        NextBroadcast(*FClient),
        u"Customer invoice generation has been completed: 4 invoice(s) made, total $156.50."_s);

    const TResultSet invoices = FClient->Query(
        {u"select CustomerInvoice, CustomerID, FromDate, ToDate, InvoiceDate, DueDate"
         " from InvoicesCustomer where CustomerInvoice > 500 order by CustomerInvoice"_s});
    QCOMPARE(invoices.Rows.size(), 4);
    QStringList customers;
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(invoices.Rows[row][0].AsInteger(), 501 + row);
        customers.append(invoices.Rows[row][1].AsString());
        QCOMPARE(invoices.Rows[row][2].AsFloat(), Day(2004, 2, 1));
        QCOMPARE(invoices.Rows[row][3].AsFloat(), Day(2004, 2, 29));
        QCOMPARE(invoices.Rows[row][4].AsFloat(), Day(2004, 3, 1));
        QCOMPARE(invoices.Rows[row][5].AsFloat(), Day(2004, 3, 15));
    }
    // Numbers 501 to 504 follow CustomerID order, where the space and the comma sort before
    // letters.
    QCOMPARE(customers, (QStringList{u"A B"_s, u"A,B"_s, u"ACME"_s, u"O'BR"_s}));

    const QMap<int, QString> stamps = Stamps(*FClient, u"CustomerInvoice"_s);
    // Each invoice number is worked out from the customer's place in the sorted list, e.g. ACME,
    // third, gets 503.
    const QString acme = QString::number(501 + customers.indexOf(u"ACME"_s));
    QCOMPARE(stamps[1], acme);
    // Job 2's DateIn is Day(2004, 2, 29) + 0.75, above the end value sent, yet it is still
    // invoiced.
    QCOMPARE(stamps[2], acme); // late on the last day still counts
    QCOMPARE(stamps[6], acme);
    QCOMPARE(stamps[3], QString::number(501 + customers.indexOf(u"O'BR"_s)));
    // Cancelled (7), cancelled by the customer (8), not delivered (9), and outside February (10,
    // 11).
    for (int notInvoiced : {7, 8, 9, 10, 11})
        QVERIFY2(stamps[notInvoiced].isEmpty(), qPrintable(QString::number(notInvoiced)));
    // The job already on invoice 500 is not invoiced again.
    QCOMPARE(stamps[12], u"500"_s);
}

void TInvoiceRunTest::chosenCustomers_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("invoiced");
    QTest::addColumn<QString>("broadcast");
    // Items are ids in apostrophes separated by commas; an item holding a comma is wrapped in
    // double quotes.
    QTest::newRow("one") << u"'ACME'"_s << QStringList{u"ACME"_s}
                         << u"1 invoice(s) made, total $36.50"_s;
    // The id is matched regardless of case, yet the invoice carries the stored "ACME".
    QTest::newRow("other case") << u"'acme'"_s << QStringList{u"ACME"_s}
                                << u"1 invoice(s) made, total $36.50"_s;
    QTest::newRow("apostrophe") << u"'O'BR'"_s << QStringList{u"O'BR"_s}
                                << u"1 invoice(s) made, total $30.00"_s;
    QTest::newRow("comma, quoted")
        << u"\"'A,B'\""_s << QStringList{u"A,B"_s} << u"1 invoice(s) made, total $40.00"_s;
    // Duplicates make one invoice: O'BR 30 + A B 50 + ACME 36.50 = 116.50 over three invoices.
    QTest::newRow("list") << u"'O'BR',\"'A B'\",'ACME','ACME'"_s
                          << QStringList{u"A B"_s, u"ACME"_s, u"O'BR"_s}
                          << u"3 invoice(s) made, total $116.50"_s;
    QTest::newRow("unknown") << u"'NOBODY'"_s << QStringList{}
                             << u"0 invoice(s) made, total $0.00"_s;
    // The whole text is taken as one id that matches no customer, so nothing is invoiced.
    QTest::newRow("injection") << u"'x'' or ''1''=''1'"_s << QStringList{}
                               << u"0 invoice(s) made, total $0.00"_s;
}

void TInvoiceRunTest::chosenCustomers()
{
    QFETCH(QString, list);
    QFETCH(QStringList, invoiced);
    QFETCH(QString, broadcast);
    FClient->SendCoded(1001, CustomerRun(list));
    QCOMPARE(NextBroadcast(*FClient),
             u"Customer invoice generation has been completed: %1."_s.arg(broadcast));
    const TResultSet rows =
        FClient->Query({u"select CustomerID from InvoicesCustomer where CustomerInvoice > 500"
                        " order by CustomerID"_s});
    QStringList made;
    for (const auto& row : rows.Rows)
        made.append(row[0].AsString());
    QCOMPARE(made, invoiced);
}

void TInvoiceRunTest::malformedCustomerList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("reason");
    // Items are counted from 1 and quoted back in the reason.
    QTest::newRow("no apostrophes")
        << u"ACME"_s << u"item 1 (ACME) is not a customer id in apostrophes"_s;
    QTest::newRow("trailing comma")
        << u"'ACME',"_s << u"item 2 (empty) is not a customer id in apostrophes"_s;
    QTest::newRow("open apostrophe")
        << u"'ACME"_s << u"item 1 ('ACME) is not a customer id in apostrophes"_s;
    QTest::newRow("empty id") << u"''"_s << u"item 1 ('') is not a customer id in apostrophes"_s;
    QTest::newRow("open double quote") << u"\"'A,B'"_s << u"a double quote is not closed"_s;
    // Positions count from 1: in "'A'"x the closing quote is character 5, so the x sits at 6.
    QTest::newRow("after double quote")
        << u"\"'A'\"x"_s << u"text after a closing double quote at position 6"_s;
    QTest::newRow("sql") << u"'ACME') or (1=1"_s
                         << u"item 1 ('ACME') or (1=1) is not a customer id in apostrophes"_s;
}

void TInvoiceRunTest::malformedCustomerList()
{
    QFETCH(QString, list);
    QFETCH(QString, reason);
    const QString text =
        u"Customer invoice generation was refused: the customer list is not valid: %1."
        " Nothing was invoiced."_s.arg(reason);
    // With the last argument false, the refusal comes back both as the call's error and as a
    // broadcast. refusalAwaitedIsNotBroadcast covers the true case.
    QCOMPARE(ServerErrorOf([&] { FClient->RequestCoded(1001, CustomerRun(list), false); }), text);
    QCOMPARE(NextBroadcast(*FClient), text);
    // Only the fixture's invoice 500 remains, so nothing was invoiced.
    QCOMPARE(FClient->Query({u"select count(*) from InvoicesCustomer"_s}).Rows[0][0].AsInteger(),
             1);
    FClient.reset();
    // The log is read only after the server has stopped. The line names the user and the client's
    // address.
    FServer->Stop();
    QVERIFY2(FServer->Log().contains(u"Customer invoice generation refused for Admin (127.0.0.1"_s),
             qPrintable(FServer->Log()));
}

void TInvoiceRunTest::badDates_data()
{
    QTest::addColumn<TParamList>("params");
    QTest::addColumn<QString>("reason");
    TParamList missingDue = Period(false);
    // Period(false) has neither the due date nor the list; the due date is the one the reason
    // reports.
    QTest::newRow("no due date") << missingDue << u"the due date (FastAdd3) is not a date"_s;
    TParamList text = CustomerRun({});
    // A text that reads as a date is still refused; the parameter must carry a date value.
    text[0].Value = TValue::Text(u"01/02/2004"_s);
    QTest::newRow("text start") << text << u"the start date (FastAdd0) is not a date"_s;
    TParamList backwards = CustomerRun({});
    std::swap(backwards[0].Value, backwards[1].Value);
    // The reason shows the dates as day/month/year.
    QTest::newRow("backwards") << backwards
                               << u"the start date 29/02/2004 is after the end date 01/02/2004"_s;
}

void TInvoiceRunTest::badDates()
{
    QFETCH(TParamList, params);
    QFETCH(QString, reason);
    const QString text =
        u"Customer invoice generation was refused: %1. Nothing was invoiced."_s.arg(reason);
    QCOMPARE(ServerErrorOf([&] { FClient->RequestCoded(1001, params, false); }), text);
    QCOMPARE(NextBroadcast(*FClient), text);
}

// A sender waiting for the answer reads the refusal there, and only there.
void TInvoiceRunTest::refusalAwaitedIsNotBroadcast()
{
    // With no parameters at all, the start date is the check reported.
    QCOMPARE(ServerErrorOf([&] { FClient->RequestCoded(1005, TParamList{}, true); }),
             u"Driver invoice generation was refused: the start date (FastAdd0) is not a date."
             " Nothing was invoiced."_s);
    QVERIFY(HeardNothing(*FClient));
}

void TInvoiceRunTest::secondRunInvoicesNothing()
{
    FClient->SendCoded(1001, CustomerRun({}));
    QVERIFY(NextBroadcast(*FClient).contains(u"4 invoice(s) made"_s));
    FClient->SendCoded(1001, CustomerRun({}));
    QCOMPARE(NextBroadcast(*FClient),
             u"Customer invoice generation has been completed: 0 invoice(s) made, total $0.00."_s);
    // Five rows: the fixture's 500 plus the four from the first run.
    QCOMPARE(FClient->Query({u"select count(*) from InvoicesCustomer"_s}).Rows[0][0].AsInteger(),
             5);
}

// Two runs over one period at once share the customers between them.
void TInvoiceRunTest::concurrentRunsInvoiceOnce()
{
    auto other = FServer->ConnectAdmin();
    FClient->SendCoded(1001, CustomerRun({}));
    other->SendCoded(1001, CustomerRun({}));
    const QRegularExpression made(u"completed: (\\d+) invoice"_s);
    const QString first = NextBroadcast(*FClient);
    const QString second = NextBroadcast(*other);
    QVERIFY2(made.match(first).hasMatch() && made.match(second).hasMatch(),
             qPrintable(first + u" / "_s + second));
    // Together the two runs make the four invoices once.
    QCOMPARE(made.match(first).captured(1).toInt() + made.match(second).captured(1).toInt(), 4);
    QCOMPARE(FClient->Query({u"select count(*) from InvoicesCustomer"_s}).Rows[0][0].AsInteger(),
             5);
    const QMap<int, QString> stamps = Stamps(*FClient, u"CustomerInvoice"_s);
    // ACME's jobs all sit on one invoice, so one customer is never split between the two runs.
    QCOMPARE(stamps[2], stamps[1]);
    QCOMPARE(stamps[6], stamps[1]);
}

void TInvoiceRunTest::drivers()
{
    FClient->SendCoded(1005, Period(false));
    // Jobs 1-6 and 12 (not yet on a driver invoice) at 5 each: D1 1, 3, 5, 6, 12; D2 2, 4.
    QCOMPARE(NextBroadcast(*FClient),
             u"Driver invoice generation has been completed: 2 invoice(s) made, total $35.00."_s);
    const TResultSet invoices = FClient->Query(
        {u"select DriverInvoice, DriverID, InvoiceTotal, InvoiceDate from InvoicesDriver"
         " where DriverInvoice > 70 order by DriverInvoice"_s});
    QCOMPARE(invoices.Rows.size(), 2);
    QCOMPARE(invoices.Rows[0][1].AsString(), u"D1"_s);
    // D1 has jobs 1, 3, 5, 6 and 12 at 5 each, 25. Job 12 is on a customer invoice, not a driver
    // one.
    QCOMPARE(invoices.Rows[0][2].AsFloat(), 25.0);
    QCOMPARE(invoices.Rows[1][1].AsString(), u"D2"_s);
    // D2 has jobs 2 and 4, so 2 × 5 = 10.
    QCOMPARE(invoices.Rows[1][2].AsFloat(), 10.0);
    // The invoice date comes from FastAdd2, as for customer runs.
    QCOMPARE(invoices.Rows[1][3].AsFloat(), Day(2004, 3, 1));
    const QMap<int, QString> stamps = Stamps(*FClient, u"DriverInvoice"_s);
    for (int job : {1, 3, 5, 6, 12})
        QCOMPARE(stamps[job], u"71"_s);
    QCOMPARE(stamps[2], u"72"_s);
    QCOMPARE(stamps[4], u"72"_s);
    for (int job : {7, 8, 9, 10, 11})
        QVERIFY(stamps[job].isEmpty());
    // The customer invoices are a separate matter.
    QVERIFY(Stamps(*FClient, u"CustomerInvoice"_s)[1].isEmpty());
}

void TInvoiceRunTest::reportTotalWithNullCharge()
{
    FClient->SendCoded(1001, CustomerRun(u"'ACME'"_s));
    // Waiting for the broadcast ensures the run has finished before job 6 is read.
    NextBroadcast(*FClient);
    // The invoice report adds the charge parts in SQL, where one Null part would blank the line.
    const TResultSet job = FClient->Query(
        {u"select DispatchesOld.Charge + DispatchesOld.CallOutCharge + DispatchesOld.WeightCharge"
         " + DispatchesOld.VanHireCharge as TotalCharge from DispatchesOld where JobRef = 6"_s});
    // Passes only if the run left CallOutCharge with a number, e.g. 0 gives 4 + 0 + 2.5 + 0 = 6.5.
    QVERIFY(!job.Rows[0][0].IsNull());
    QCOMPARE(job.Rows[0][0].AsFloat(), 6.5);
}

void TInvoiceRunTest::broadcastReachesOnlyTheRequester()
{
    auto other = FServer->ConnectAdmin();
    FClient->SendCoded(1005, Period(false));
    QVERIFY(NextBroadcast(*FClient).startsWith(u"Driver invoice generation has been completed"_s));
    // A second admin session on the same server gets nothing from the other client's run.
    QVERIFY(HeardNothing(*other));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TInvoiceRunTest)
#include "tst_invoice_run.moc"
