#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed reference data of the demo courier office in Auckland: areas and zones, time
// frames, customers with their negotiated exceptions, drivers and standing bookings.
namespace DemoData {

struct TAreaInfo {
    QString Name;
    int Zone;
    QString Code;
    QStringList Streets;
};

// Zones 1 to 4 are the inner city, dispatched locally.
constexpr int LastLocalZone = 4;
constexpr int ZoneNumbers = 12;
// Zone counts with a zone time: up to the count the zone picker falls back to.
constexpr int ZoneTimeRows = 15;

const QList<TAreaInfo>& Areas();
int AreaZone(const QString& area);
// Zones charged between two zone numbers; grows with the distance between them.
int ZoneMatrix(int origin, int destination);

struct TTimeFrameInfo {
    QString Id;
    QString Name;
    double BillFactor;
};

const QList<TTimeFrameInfo>& TimeFrames();
double BillFactor(const QString& timeFrame); // 0 for an unknown time frame
// The default time frame and the allotted minutes of a zone count.
QString ZoneTimeFrame(int zones);
double ZoneMinutes(int zones);
// The allotted minutes of a time frame that is no zone count's default; 0 for the others.
double FrameMinutes(const QString& timeFrame);

struct TCustomerInfo {
    QString Id;
    QString Name;
    QString LinkName;
    QString Contact;
    QString Street;
    QString Area;
    double ZoneRate;
    double ZoneRedemption;
    double WeightLimit;
    double WeightCharge;
    int Volume; // share of the daily jobs; 0 marks a customer who no longer trades
    bool ReferenceLocked;
    QStringList References = {}; // bookings of a locked customer must use one of these
};

const QList<TCustomerInfo>& CustomerInfos();

// The customer-restricted security group and the customers its users may see.
extern const QString HarbourGroup;
extern const QStringList HarbourCustomers;

struct TZoneExceptionInfo {
    QString Customer;
    QString Origin;
    QString Destination;
    int Zones;
};

const QList<TZoneExceptionInfo>& ZoneExceptions();

struct TRateInfo {
    QString Customer;
    QString Key; // the zone count of a rate exception, the time frame of a time-frame exception
    bool Flat;
    double Rate;
    double Redemption;
};

const QList<TRateInfo>& RateExceptions();
const QList<TRateInfo>& TimeFrameExceptions();
const TRateInfo* FindRate(const QList<TRateInfo>& list, const QString& customer,
                          const QString& key);

struct TDriverInfo {
    QString FirstName;
    QString LastName;
    QString Area;
    bool CompanyDriver;
    bool Active;
};

// Numbered "1".. in this order, so the next driver gets the number after the last.
const QList<TDriverInfo>& DriverInfos();

struct TPlace {
    QString Address;
    QString Area;
};

// A standing booking; the producer of the daily jobs turns it into a job every working day.
struct TRegularInfo {
    int Id;
    QString Customer;
    int TimeIn; // seconds of the day
    QString TimeFrame;
    bool ToCustomer;
    TPlace Other;
    QString OtherContact;
    QString Reference;
    QString DriverID;
    QString Notes;
};

const QList<TRegularInfo>& Regulars();

// Pools the generated people, references and notes are drawn from.
extern const QStringList FirstNames;
extern const QStringList LastNames;
extern const QStringList Desks;
extern const QStringList Titles;
extern const QStringList Departments;
extern const QStringList JobNotes;

} // namespace DemoData
