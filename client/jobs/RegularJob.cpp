/*
 * Adds to the base regular how it is opened and how it moves to and from the regular jobs screen.
 * Open selects the row by RegularID alone. ToScreen and FromScreen copy the booking fields through
 * IRegularJobScreen, with the time in carried as a QTime without seconds. Validate checks the time
 * in and then leaves the rest of the booking to BookingComplete.
 */
#include "client/jobs/RegularJob.h"

#include "client/data/MainData.h"
#include "client/jobs/RegularJobScreen.h"
#include "client/jobs/TimeOfDay.h"
#include "protocol/DateNumber.h"

using namespace Qt::Literals::StringLiterals;

// As for TJob, the shared numbering dataset keeps the data module's connection.
TRegularJob::TRegularJob(TRecordContext context, TMainData& data)
    : TBaseRegularJob(std::move(context))
{
    NextJobRefQuery = &data.tbGetNextJobRef;
}

bool TRegularJob::Open(bool forEditing, bool)
{
    // No parameter is bound here, unlike a job, because the only key column is RegularID.
    return OpenRow(
        u"select * from DispatchesRegular where RegularID=%1"_s.arg(QString::number(JobRef)),
        {u"RegularID"_s}, forEditing);
}

QTime TRegularJob::ShownTime(double time)
{
    // Only the fraction is used. For example, 0.5 gives 12:00:00, and the seconds are then
    // dropped, so a stored 12:00:30 shows as 12:00.
    const QTime shown = DateNumber::ToTime(TimeOfDay::TimeOf(time));
    return QTime(shown.hour(), shown.minute());
}

void TRegularJob::ToScreen()
{
    if (Screen) {
        IRegularJobScreen& screen = *Screen;
        const TScreenLoading loading(screen);
        screen.ShowCustomer(Customer->CustomerName);
        screen.SetTimeIn(ShownTime(TimeIn));
        screen.SetOrigContact(CustomerContact);
        screen.SetTimeFrameID(TimeFrameID);
        screen.SetCustomerRef1(CustomerRef);
        screen.SetOriginAddress(OriginAddress);
        screen.SetOriginArea(OriginArea);
        screen.SetDestinationAddress(DestinationAddress);
        screen.SetDestinationArea(DestinationArea);
        screen.SetDestContact(DestinationContact);
        screen.SetNotes(RegularNotes);
        screen.SetOrientationCode(OrientationCode());
    }
    // Set outside the screen check, so the regular counts as changed even when no screen is
    // attached.
    Mode = TRecordMode::Changed;
}

void TRegularJob::FromScreen()
{
    if (!Screen)
        return;
    const IRegularJobScreen& screen = *Screen;
    TimeIn = DateNumber::FromTime(screen.TimeIn());
    CustomerContact = screen.OrigContact();
    // An empty time frame box clears the time frame, whereas a job keeps its previous one.
    TimeFrameID = screen.TimeFrameID().value_or(QString());
    CustomerRef = screen.CustomerRef1();
    OriginAddress = screen.OriginAddress();
    OriginArea = screen.OriginArea();
    DestinationAddress = screen.DestinationAddress();
    DestinationArea = screen.DestinationArea();
    DestinationContact = screen.DestContact();
    RegularNotes = screen.Notes();
    // Text that is not a number gives 0 zones.
    Zones = screen.ZonesText().toInt();
    // A code of -1 (no radio ticked) keeps the stored orientation.
    if (const int code = screen.OrientationCode(); code >= 0)
        SetOrientationCode(code);
}

bool TRegularJob::Validate()
{
    // A TimeIn of 0 means no time was given.
    if (TimeIn == 0)
        return false;
    return BookingComplete();
}
