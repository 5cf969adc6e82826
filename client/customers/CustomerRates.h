#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TDBConnection;

// One customer's pricing exceptions as a CSV file that an office edits in a spreadsheet: a
// header row, then one row per exception, its kind first. Import replaces all three kinds at
// once or nothing; a yearly increase changes the rates of the rate and time-frame exceptions.
namespace CustomerRates {

enum class TKind { Zone, Rate, TimeFrame };

struct TException {
    TKind Kind = TKind::Zone;
    QString OriginArea = {};      // Zone
    QString DestinationArea = {}; // Zone
    int Zones = 0;                // Zone (the count), Rate (the key)
    QString TimeFrame = {};       // TimeFrame: the name
    double Rate = 0;              // Rate, TimeFrame
    double Redemption = 0;        // Rate, TimeFrame
    bool FlatRate = false;        // Rate, TimeFrame

    // What identifies the exception among the customer's: its kind and key.
    QString Key() const;
    bool operator==(const TException&) const = default;
};

QString Header();
QString KindName(TKind kind);

// The file's text, UTF-8, lines ended by CR LF.
QByteArray Write(const QList<TException>& exceptions);

struct TRead {
    QList<TException> Exceptions;
    // "Line n: reason", in file order; the file is refused when there is any.
    QStringList Errors;
};
// Areas and time frames are checked against the lists given (letter case aside; the names
// of the lists are taken).
TRead Read(const QByteArray& file, const QStringList& areas, const QStringList& timeFrames);

// What an import does to the stored exceptions, one line a change.
QStringList Changes(const QList<TException>& stored, const QList<TException>& imported);

// The amount raised by the percentage, to the cent (half a cent away from zero).
double Raised(double amount, double percent);

// Reads and writes one customer's exceptions on the server; failures throw TDBError.
class TStore {
public:
    TStore(TDBConnection& connection, QString customerId);

    QList<TException> Load() const;
    // Replaces every exception of the customer by these, in one transaction.
    void Replace(const QList<TException>& exceptions) const;

private:
    TDBConnection& FConnection;
    QString FCustomerId;
};

} // namespace CustomerRates
