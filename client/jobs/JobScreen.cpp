// How a job is shown on, and read back from, the call logging screen.
#include "client/jobs/JobScreen.h"
#include "client/jobs/Job.h"
#include "client/jobs/TimeOfDay.h"
#include "protocol/DateNumber.h"

namespace {

// The weight shown to the user.
QString WeightText(double kilograms)
{
    // %g drops trailing zeros, so 12.5 gives "12.5" and 3.0 gives "3". It switches to exponent
    // form beyond six significant digits, so 1000000 gives "1e+06".
    return QString::asprintf("%g", kilograms);
}

} // namespace

void TJob::ToScreen()
{
    if (!Screen)
        return;
    IJobScreen& screen = *Screen;
    // Held until the method returns, so that every setter below runs while the screen is loading.
    const TScreenLoading loading(screen);
    screen.ShowJobRef(QString::number(JobRef), FullJobRef());
    screen.SetDateIn(DateNumber::ToDateTime(DateIn));
    // Each time goes through TimeText, so a time of 0 shows as an empty box.
    screen.ShowTimes(TimeOfDay::TimeText(TimeIn), TimeOfDay::TimeText(TimeOut),
                     TimeOfDay::TimeText(TimeAcknowledged), TimeOfDay::TimeText(TimeDelivered),
                     TimeOfDay::TimeText(TimeCancelled));
    screen.SetTimeFrameID(TimeFrameID);
    screen.ShowDriver(Driver->DriverID(), DriverInvoice);
    screen.ShowCustomer(Customer->CustomerName);
    screen.SetCustomerInvoice(CustomerInvoice);
    screen.SetContact(CustomerContact);
    screen.SetCustomerRef1(CustomerRef);
    screen.SetCustomerRef2(CustomerRef2);
    screen.SetOriginAddress(OriginAddress);
    screen.SetOriginArea(OriginArea);
    screen.SetDestinationAddress(DestinationAddress);
    screen.SetDestinationArea(DestinationArea);
    screen.ShowWeight(WeightText(Weight));
    screen.ShowZones(QString::number(Zones));
    screen.SetNotes(Notes);
    screen.SetSignedFor(SignedFor);
    screen.SetCancelled(Cancelled);
    screen.ShowFlags(CallOut, VanHire);
    screen.ShowAmounts(CallOutCharge, VanHireCharge, WeightCharge, Charge, Redemption);
    screen.ShowStatus(Status);
    screen.SetOrientationCode(OrientationCode());
}

void TJob::FromScreen()
{
    if (!Screen)
        return;
    const IJobScreen& screen = *Screen;
    // An empty reference box means a new job, so a reference is fetched before the rest is read.
    if (screen.JobRefText().isEmpty())
        NewJobRef();
    // The screen's day and time are cut down to the whole day, so 45000.75 gives 45000; the time
    // in is read from its own box on the next line.
    DateIn = TimeOfDay::DayOf(DateNumber::FromDateTime(screen.DateIn()));
    TimeIn = TimeOfDay::ReadTime(screen.TimeInText());
    CustomerInvoice = screen.CustomerInvoice();
    CustomerContact = screen.Contact();
    // An empty time frame box keeps the job's previous TimeFrameID rather than clearing it.
    if (const std::optional<QString> timeFrame = screen.TimeFrameID())
        TimeFrameID = *timeFrame;
    CustomerRef = screen.CustomerRef1();
    CustomerRef2 = screen.CustomerRef2();
    OriginAddress = screen.OriginAddress();
    OriginArea = screen.OriginArea();
    DestinationAddress = screen.DestinationAddress();
    DestinationArea = screen.DestinationArea();
    Notes = screen.Notes();
    SignedFor = screen.SignedFor();
    Cancelled = screen.Cancelled();
    TimeCancelled = TimeOfDay::ReadTime(screen.TimeCancelledText());
    // A code of -1 means no radio is ticked, and the stored orientation is then left as it was.
    if (const int code = screen.OrientationCode(); code >= 0)
        SetOrientationCode(code);
}

bool TJob::Validate()
{
    // A zero day, time or reference counts as missing. The remaining fields are checked by
    // BookingComplete.
    if (DateIn == 0 || TimeIn == 0 || JobRef == 0)
        return false;
    return BookingComplete();
}
