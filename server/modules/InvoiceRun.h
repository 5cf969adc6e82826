#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class TServer;
class TClientSession;

// One run of invoice generation (coded messages 1001 and 1005). The run invoices one
// customer or driver per transaction and gives the event loop back between slices, so
// other sessions wait at most one slice; when done it tells the requesting session by a
// broadcast and deletes itself.
class TInvoiceRun : public QObject {
    Q_OBJECT
public:
    enum class TKind {
        Customer, // 1001: InvoicesCustomer, DispatchesOld.CustomerInvoice
        Driver,   // 1005: InvoicesDriver, DispatchesOld.DriverInvoice
    };

    struct TPeriod {
        double Start = 0;   // first day of the jobs
        double End = 0;     // last day of the jobs, all of it
        double Account = 0; // the invoices' InvoiceDate
        double Due = 0;     // customer invoices' DueDate
    };

    // persons: the customers to invoice; empty for every one with jobs to invoice.
    TInvoiceRun(TServer& server, TClientSession& requester, TKind kind, const TPeriod& period,
                const QStringList& persons);

    // Schedules the slices.
    void Start();

    // The longest a slice keeps the event loop, between two invoices.
    static constexpr int SliceMs = 10;

private:
    void RunSlice();
    // The next customer or driver to invoice; none when the run is through.
    std::optional<QString> NextPerson();
    // Invoices the person's open jobs in one transaction; false when there were none.
    bool InvoicePerson(const QString& person);
    void Finish(const QString& failure);
    QString What() const;

    TServer& FServer;
    QPointer<TClientSession> FRequester;
    QString FRequesterName;
    TKind FKind;
    TPeriod FPeriod;
    QStringList FPersons;
    qsizetype FNext = 0;
    bool FEveryone;      // every person with archived jobs, not FPersons
    QString FLastPerson; // the last of them taken, in index order
    int FInvoices = 0;
    double FTotal = 0;
    bool FFinished = false;
};

// Registers the handlers of 1001 and 1005.
void RegisterInvoiceRuns(TServer& server);
