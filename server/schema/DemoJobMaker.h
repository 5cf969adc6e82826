#pragma once

#include "server/schema/DemoCatalogue.h"
#include "server/schema/DemoDice.h"

#include <QDate>

class TDatabase;

namespace DemoData {

// A customer as the jobs use it: its own address first, then the places it often sends to.
struct TDemoCustomer {
    const TCustomerInfo* Info = nullptr;
    QList<TPlace> Places;
    QStringList References;
};

TDemoCustomer MakeCustomer(TDemoDice& dice, const TCustomerInfo& info);

// One job row; times of day in seconds, 0 for none.
struct TDemoJob {
    QString CustomerID;
    QString CustomerContact;
    QString CustomerRef;
    QString CustomerRef2;
    QDate DateIn;
    int JobRef = 0;
    int Orientation = 0; // 0 from the customer, 1 to the customer, 2 neither
    QString OriginArea;
    QString OriginAddress;
    QString OriginContact;
    QString DestinationArea;
    QString DestinationAddress;
    QString DestinationContact;
    int TimeIn = 0;
    int TimeOut = 0;
    QString TimeFrameID;
    QString DriverID;
    bool CustomerCancelled = false;
    bool Cancelled = false;
    int TimeCancelled = 0;
    bool InformedOfCancel = false;
    int TimeInformed = 0;
    int Zones = 0;
    double Charge = 0;
    double Redemption = 0;
    QString CustomerInvoice;
    QString DriverInvoice;
    int RegularID = 0;
    bool JobAcknowledged = false;
    int TimeAcknowledged = 0;
    bool JobDelivered = false;
    int TimeDelivered = 0;
    int Status = 0;
    double CallOutCharge = 0;
    double VanHireCharge = 0;
    double WeightCharge = 0;
    double Weight = 0;
    QString Notes;
    QString WhoCreated;
    QString SignedFor;
    QString PlannedDriver; // a regular's own driver, not a column
};

// Dispatch stages a job has passed through; a job's state is the set of its stages.
enum TStage : unsigned {
    Allocate = 1,
    StampOut = 2,
    ServerDispatch = 4,
    Acknowledge = 8,
    Deliver = 16,
    CustomerCancel = 32,
    DispatcherCancel = 64,
    InformDriver = 128,
};
constexpr unsigned Completed = Allocate | StampOut | ServerDispatch | Acknowledge | Deliver;

// Where a job goes and how the customer stands to its two ends (Orientation of the job).
struct TRoute {
    int Orientation;
    TPlace Origin;
    TPlace Destination;
};

// Makes the jobs of one day, picking customers by their share of the work.
class TDemoJobMaker {
public:
    // Keeps both references; the customers must outlive the maker.
    TDemoJobMaker(TDemoDice& dice, const QList<TDemoCustomer>& customers);

    // A booking of a customer drawn by share of the work, priced as the booking screen would.
    TDemoJob RandomJob(const QDate& day, int timeIn);
    // The job a standing booking makes on that day.
    TDemoJob RegularJob(const TRegularInfo& regular, const QDate& day);
    // Takes a job through the given stages, in the order the board and the server would.
    void Advance(TDemoJob& job, unsigned stages);

private:
    const TDemoCustomer& PickCustomer();
    const TDemoCustomer& CustomerById(const QString& id) const;
    TPlace OtherPlace(const TDemoCustomer& customer);
    TRoute RandomRoute(const TDemoCustomer& customer);
    QString ChooseTimeFrame(const TDemoCustomer& customer, int zones);
    TDemoJob NewJob(const TDemoCustomer& customer, const QDate& day, int timeIn,
                    const TRoute& route);
    void AddExtras(const TDemoCustomer& customer, TDemoJob& job);
    int Later(int seconds, int lowMinutes, int highMinutes);

    TDemoDice& FDice;
    const QList<TDemoCustomer>& FCustomers;
    int FTotalVolume = 0;
    QStringList FDrivers;
};

// The first day of the archive: the first of the month three months back.
QDate ArchiveStart(const QDate& today);
// Today's board with every dispatch state, numbered from 1 in order of the calls.
QList<TDemoJob> TodaysJobs(TDemoDice& dice, TDemoJobMaker& maker, const QDate& today);
// The delivered jobs of every day from ArchiveStart up to yesterday.
QList<TDemoJob> ArchivedJobs(TDemoDice& dice, TDemoJobMaker& maker, const QDate& today);

// Inserts the jobs into DispatchesToday or DispatchesOld, as the client stores them.
void WriteJobs(TDatabase& db, const QString& table, const QList<TDemoJob>& jobs);
// Inserts the customers with their addresses and references; not their users.
void WriteCustomerRows(TDatabase& db, TDemoDice& dice, const QList<TDemoCustomer>& customers,
                       const QDate& today);

struct TInvoice {
    int Number;
    QString PersonID;
    QDate From;
    QDate To;
    double Total = 0; // the redemptions, which a driver invoice pays
};

struct TInvoiceRun {
    QList<TInvoice> Customers;
    QList<TInvoice> Drivers;
};

// Invoices every month before the current one, as the month-end runs would have: one per
// customer and one per driver, numbers rising, the jobs stamped with them.
TInvoiceRun InvoiceJobs(QList<TDemoJob>& jobs, const QDate& today);

} // namespace DemoData
