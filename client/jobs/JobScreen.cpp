// How a job is shown on, and read back from, the call logging screen's controls.
#include "BaseFrame.h"
#include "DateNumber.h"
#include "Job.h"
#include "ScreenControls.h"
#include "TimeOfDay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

using namespace ScreenControls;

namespace {

void SetAmount(QWidget* screen, const QString& name, double amount)
{
    if (auto* box = Control<QDoubleSpinBox>(screen, name))
        box->setValue(amount);
}

const QStringList& StatusRadios()
{
    static const QStringList radios = {u"edReady"_s, u"edAck"_s, u"edDelivered"_s};
    return radios;
}

// The radio of the status (pending and dispatched both show Ready) is the one enabled,
// selected and green; an unknown status leaves them as they are.
void ShowStatus(QWidget* screen, int status)
{
    if (status < 0 || status > 3)
        return;
    const int shown = status <= 1 ? 0 : status - 1;
    for (int i = 0; i < StatusRadios().size(); ++i) {
        auto* radio = Control<QRadioButton>(screen, StatusRadios().at(i));
        if (!radio)
            continue;
        radio->setEnabled(i == shown);
        if (i != shown)
            continue;
        radio->setChecked(true);
        QPalette palette = radio->palette();
        palette.setColor(QPalette::WindowText, Qt::darkGreen);
        radio->setPalette(palette);
    }
}

QString WeightText(double kilograms)
{
    return QString::asprintf("%g", kilograms);
}

} // namespace

void TJob::ToScreen(QWidget* screen)
{
    const TLoadingScope loading(screen);
    SetText(screen, u"edJobRef"_s, QString::number(JobRef));
    SetText(screen, u"edFullJobRef"_s, FullJobRef());
    if (auto* date = Control<QDateTimeEdit>(screen, u"edDateIn"_s))
        date->setDateTime(DateNumber::ToDateTime(DateIn));
    const std::pair<const char16_t*, double> times[] = {{u"edTimeIn", TimeIn},
                                                        {u"edTimeOut", TimeOut},
                                                        {u"edTimeAcknowledged", TimeAcknowledged},
                                                        {u"edTimeDelivered", TimeDelivered},
                                                        {u"edTimeCancelled", TimeCancelled}};
    for (const auto& [name, time] : times)
        SetText(screen, QString::fromUtf16(name), TimeOfDay::TimeText(time));
    const std::pair<const char16_t*, QString> texts[] = {
        {u"edDriver", Driver->DriverID()},
        {u"edDriverInvoice", DriverInvoice},
        {u"edCustomer", Customer->CustomerName},
        {u"edCustomerInvoice", CustomerInvoice},
        {u"edContact", CustomerContact},
        {u"edCustomerRef1", CustomerRef},
        {u"edCustomerRef2", CustomerRef2},
        {u"edOriginAddress", OriginAddress},
        {u"edOriginArea", OriginArea},
        {u"edDestinationAddress", DestinationAddress},
        {u"edDestinationArea", DestinationArea},
        {u"edWeight", WeightText(Weight)},
        {u"edZones", QString::number(Zones)},
        {u"edNotes", Notes},
        {u"edSignedFor", SignedFor}};
    if (auto* timeFrame = Control<QComboBox>(screen, u"edTimeFrame"_s))
        SelectTimeFrame(screen, FindTimeFrameText(*timeFrame));
    for (const auto& [name, text] : texts)
        SetText(screen, QString::fromUtf16(name), text);
    const std::pair<const char16_t*, bool> flags[] = {
        {u"edCancelled", Cancelled}, {u"edCallOut", CallOut}, {u"edVanHire", VanHire}};
    for (const auto& [name, ticked] : flags)
        SetTicked(screen, QString::fromUtf16(name), ticked);
    const std::pair<const char16_t*, double> amounts[] = {{u"edCallOutCharge", CallOutCharge},
                                                          {u"edVanHireCharge", VanHireCharge},
                                                          {u"edWeightCharge", WeightCharge},
                                                          {u"edCharge", Charge},
                                                          {u"edRedemption", Redemption}};
    for (const auto& [name, amount] : amounts)
        SetAmount(screen, QString::fromUtf16(name), amount);
    ShowStatus(screen, Status);
    SetTicked(screen, OrientationRadios().at(OrientationCode()), true);
}

void TJob::FromScreen(QWidget* screen)
{
    if (TextOf(screen, u"edJobRef"_s).isEmpty())
        NewJobRef();
    if (auto* date = Control<QDateTimeEdit>(screen, u"edDateIn"_s))
        DateIn = TimeOfDay::DayOf(DateNumber::FromDateTime(date->dateTime()));
    TimeIn = TimeOfDay::ReadTime(TextOf(screen, u"edTimeIn"_s));
    CustomerInvoice = TextOf(screen, u"edCustomerInvoice"_s);
    CustomerContact = TextOf(screen, u"edContact"_s);
    if (!TextOf(screen, u"edTimeFrame"_s).isEmpty())
        TimeFrameID = ShownKey(screen, u"edTimeFrame"_s);
    const std::pair<const char16_t*, QString*> texts[] = {
        {u"edCustomerRef1", &CustomerRef},
        {u"edCustomerRef2", &CustomerRef2},
        {u"edOriginAddress", &OriginAddress},
        {u"edOriginArea", &OriginArea},
        {u"edDestinationAddress", &DestinationAddress},
        {u"edDestinationArea", &DestinationArea},
        {u"edNotes", &Notes},
        {u"edSignedFor", &SignedFor}};
    for (const auto& [name, field] : texts)
        *field = TextOf(screen, QString::fromUtf16(name));
    Cancelled = Ticked(screen, u"edCancelled"_s);
    TimeCancelled = TimeOfDay::ReadTime(TextOf(screen, u"edTimeCancelled"_s));
    if (const int code = TickedOrientation(screen); code >= 0)
        SetOrientationCode(code);
}

bool TJob::Validate(QWidget*)
{
    if (DateIn == 0 || TimeIn == 0 || JobRef == 0)
        return false;
    for (const QString* text : {&Customer->ID, &OriginAddress, &OriginArea, &DestinationAddress,
                                &DestinationArea, &TimeFrameID, &CustomerContact, &CustomerRef}) {
        if (text->isEmpty())
            return false;
    }
    return true;
}
