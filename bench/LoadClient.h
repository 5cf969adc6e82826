#pragma once

#include "client/find/FindStatement.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The simulated desks of kivo-load. Each client is one logged-on TMainData of its own,
// living in its own thread, that runs the statements of its desk through the client's data
// classes at the desk's pace.

// One server of the database the desks share.
struct TLoadServer {
    QString Host;
    quint16 Port = 0;
    QString Name() const { return QStringLiteral("%1:%2").arg(Host).arg(Port); }
};

struct TLoadOptions {
    // Servers of one database; desk i prefers the one at i modulo their number, then the
    // others in turn.
    QList<TLoadServer> Servers;
    int Clients = 0;
    double DurationSeconds = 0;
    double Pace = 1;
    QString Password;
    double DispatchShare = 0.2; // of the clients besides the office
    bool InvoiceRun = true;
    bool JobSearch = true; // the main window's quick search over the archive
};

// The kind under which log-ons are timed; they come before the window.
inline const QString LogOnKind = QStringLiteral("log-on (before window)");

enum class TLoadRole { Office, Board, CallTaker };

// Who does what: one office user, a share of dispatch boards, the rest taking calls.
struct TLoadMix {
    int Office = 0;
    int Boards = 0;
    int CallTakers = 0;
    static TLoadMix For(const TLoadOptions& options);
    TLoadRole RoleOf(int client) const;
    int IndexOf(int client) const; // among the clients of its role
};

// The kind under which a desk's way back is timed: from the lost connection to the log-on
// on a server of the list.
inline const QString ReconnectKind = QStringLiteral("reconnect (after a loss)");

// Times in milliseconds per kind of request, and failures.
struct TLoadStats {
    QMap<QString, QList<double>> Times;
    QMap<QString, int> Errors;
    // Requests that failed because the desk's connection was lost under them: not the
    // server's failures, counted apart.
    QMap<QString, int> Cut;
    QStringList Messages; // the first few failures, for the report
    void Add(const QString& kind, double ms, bool ok, const QString& message);
    void Merge(const TLoadStats& other);
    qint64 Count() const;
    int ErrorCount() const;
    int CutCount() const;
};

// A booking the server took: the unique note it was written with.
struct TBooking {
    QString Note;
    int JobRef = 0;
    QString Server;              // the one that acknowledged it
    bool AfterReconnect = false; // the desk had come back after a lost connection
};

struct TBookingCheck {
    int Once = 0;
    int Missing = 0;
    int Doubled = 0;
    int Unacknowledged = 0; // stored with this run's note although Save failed
    int InFlightStored = 0; // of the bookings cut by a lost connection, those stored anyway
    int WrongRef = 0;       // stored under another job reference than acknowledged
    int StoredRows = 0;     // this run's rows
    int DistinctRefs = 0;   // their job references
    QString Failure;        // the check itself could not be made
};

// What every client reads: the options, the lists the desks choose from, and the start.
class TLoadShared {
public:
    using TClock = std::chrono::steady_clock;

    explicit TLoadShared(const TLoadOptions& options);
    // Logs on once as the office user and reads the lists; false with Failure set.
    bool Prepare();
    // Waits until every client has logged on; the first call after the last log-on opens the
    // measuring window.
    void ArriveAndWait();
    TClock::time_point WindowStart() const { return FWindowStart; }
    TClock::time_point Deadline() const { return FDeadline; }
    double WindowSeconds() const;
    // Bookings cut by a lost connection (`inFlight`, by note) may be stored or not.
    TBookingCheck CheckBookings(const QList<TBooking>& bookings, const QStringList& inFlight) const;

    const TLoadOptions Options;
    QString RunTag; // in the note of every booking of this run
    QDate Today;
    struct TCustomer {
        QString Id;
        QString Name;
    };
    QList<TCustomer> Customers; // active ones
    QStringList Drivers;        // active ones
    QStringList Areas;
    FindStatement::TDefinition JobFind;
    QString Failure;

private:
    std::mutex FMutex;
    std::condition_variable FArrived;
    int FLoggedOn = 0;
    TClock::time_point FWindowStart;
    TClock::time_point FDeadline;
};

class TMainData;
class TDBConnection;

// The run's servers for a connection, the list turned to begin at `first`.
void UseServers(TDBConnection& connection, const QList<TLoadServer>& servers, int first);

class TLoadClient {
public:
    // `number` is the desk's among all: it picks the server preferred.
    TLoadClient(TLoadShared& shared, int number, TLoadRole role, int index);
    // Logs on, waits for the others, works until the deadline; in the client's own thread.
    void Run();
    QString Name() const;

    TLoadStats Stats;
    QList<TBooking> Bookings;
    QStringList InFlight; // notes of bookings whose answer was cut by a lost connection
    QString FirstServer;  // logged on to at the start
    QString LastServer;   // at the end
    int Losses = 0;       // connections lost
    int Reconnects = 0;   // log-ons again after a loss

private:
    QString UserName() const;
    // Runs one request (or one step of the client's), timing it; false when it failed.
    template <typename F>
    bool Timed(const QString& kind, F&& work);
    // Sleeps until the time, keeping the connection's events flowing.
    void WaitUntil(TLoadShared::TClock::time_point when);
    int Random(int below);

    // Waits for the client's reconnect after a lost connection; false when none came.
    bool Connected();
    void RunEvery(double seconds, void (TLoadClient::*work)());
    void BoardTick();
    void RefreshAll();
    void StampTimes();
    bool MoveJob(int move);
    void Book();
    void AskAfterJob();
    void RunOffice();
    void Find(bool withDates);
    void Analyse(bool lastMonth);
    void StartInvoiceRun();

    TLoadShared& FShared;
    int FNumber;
    TLoadRole FRole;
    int FIndex;
    quint32 FSeed;
    TMainData* FData = nullptr;
    class TQuietPrompts* FPrompts = nullptr;
    int FBooked = 0;
    int FMove = 0;
    bool FInvoiceAsked = false;
    bool FInvoiceDone = false;
    TLoadShared::TClock::time_point FInvoiceStart;
    int FInvoiceLosses = 0;  // Losses when the invoice run was asked for
    int FLogOns = 0;         // verified log-ons: the first, then the reconnects
    bool FConnected = false; // logged on, and no loss told since
    TLoadShared::TClock::time_point FLostAt;
};
