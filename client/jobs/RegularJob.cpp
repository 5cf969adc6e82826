#include "RegularJob.h"

#include "DateNumber.h"
#include "MainData.h"
#include "ScreenControls.h"
#include "TimeOfDay.h"

#include <QComboBox>
#include <QTimeEdit>

using namespace Qt::Literals::StringLiterals;
using namespace ScreenControls;

namespace {

// The text boxes and the fields they show, in the order ToScreen fills them.
const std::pair<const char16_t*, QString TBaseRegularJob::*> TextBoxes[] = {
    {u"edCustomerRef1", &TBaseRegularJob::CustomerRef},
    {u"edOriginAddress", &TBaseRegularJob::OriginAddress},
    {u"edOriginArea", &TBaseRegularJob::OriginArea},
    {u"edDestinationAddress", &TBaseRegularJob::DestinationAddress},
    {u"edDestinationArea", &TBaseRegularJob::DestinationArea},
    {u"edDestContact", &TBaseRegularJob::DestinationContact},
    {u"edNotes", &TBaseRegularJob::RegularNotes}};

} // namespace

// As for TJob, the shared numbering dataset keeps the data module's connection.
TRegularJob::TRegularJob(TRecordContext context, TMainData& data)
    : TBaseRegularJob(std::move(context))
{
    NextJobRefQuery = &data.tbGetNextJobRef;
}

bool TRegularJob::Open(bool forEditing, bool)
{
    return OpenRow(
        u"select * from DispatchesRegular where RegularID=%1"_s.arg(QString::number(JobRef)),
        {u"RegularID"_s}, forEditing);
}

QTime TRegularJob::ShownTime(double time)
{
    const QTime shown = DateNumber::ToTime(TimeOfDay::TimeOf(time));
    return QTime(shown.hour(), shown.minute());
}

void TRegularJob::ToScreen(QWidget* screen)
{
    {
        const TLoadingScope loading(screen);
        SetText(screen, u"edCustomer"_s, Customer->CustomerName);
        if (auto* timeIn = Control<QTimeEdit>(screen, u"edTimeIn"_s))
            timeIn->setTime(ShownTime(TimeIn));
        SetText(screen, u"edOrigContact"_s, CustomerContact);
        if (auto* timeFrame = Control<QComboBox>(screen, u"edTimeFrame"_s))
            SelectTimeFrame(screen, FindTimeFrameText(*timeFrame));
        for (const auto& [name, field] : TextBoxes)
            SetText(screen, QString::fromUtf16(name), this->*field);
        SetTicked(screen, OrientationRadios().at(OrientationCode()), true);
    }
    Mode = ModeChanged;
}

void TRegularJob::FromScreen(QWidget* screen)
{
    if (auto* timeIn = Control<QTimeEdit>(screen, u"edTimeIn"_s))
        TimeIn = DateNumber::FromTime(timeIn->time());
    CustomerContact = TextOf(screen, u"edOrigContact"_s);
    TimeFrameID = ShownKey(screen, u"edTimeFrame"_s);
    for (const auto& [name, field] : TextBoxes)
        this->*field = TextOf(screen, QString::fromUtf16(name));
    Zones = TextOf(screen, u"edZones"_s).toInt();
    if (const int code = TickedOrientation(screen); code >= 0)
        SetOrientationCode(code);
}

bool TRegularJob::Validate(QWidget*)
{
    if (TimeIn == 0)
        return false;
    for (const QString* text : {&Customer->ID, &OriginAddress, &OriginArea, &DestinationAddress,
                                &DestinationArea, &TimeFrameID, &CustomerContact, &CustomerRef}) {
        if (text->isEmpty())
            return false;
    }
    return true;
}
