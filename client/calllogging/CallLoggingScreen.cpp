// The call logging screen as its job reads and fills it (IJobScreen).
#include "client/calllogging/CallLoggingFrame.h"

#include "protocol/JobStatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>

// Only the short reference box is read back; the full reference that ShowJobRef writes beside it
// has no reader among these methods.
QString TCallLoggingFrame::JobRefText() const
{
    return edJobRef->text();
}

// Both boxes are overwritten together, so an empty string passed for either one clears that box.
void TCallLoggingFrame::ShowJobRef(const QString& jobRef, const QString& fullJobRef)
{
    edJobRef->setText(jobRef);
    edFullJobRef->setText(fullJobRef);
}

QDateTime TCallLoggingFrame::DateIn() const
{
    return edDateIn->dateTime();
}

void TCallLoggingFrame::SetDateIn(const QDateTime& dateIn)
{
    edDateIn->setDateTime(dateIn);
}

QString TCallLoggingFrame::TimeInText() const
{
    return edTimeIn->text();
}

QString TCallLoggingFrame::TimeCancelledText() const
{
    return edTimeCancelled->text();
}

// Each time arrives as ready-made text and goes in unparsed, so an empty string blanks its box; of
// the five, only time in and time cancelled are read back through this screen.
void TCallLoggingFrame::ShowTimes(const QString& timeIn, const QString& timeOut,
                                  const QString& timeAcknowledged, const QString& timeDelivered,
                                  const QString& timeCancelled)
{
    edTimeIn->setText(timeIn);
    edTimeOut->setText(timeOut);
    edTimeAcknowledged->setText(timeAcknowledged);
    edTimeDelivered->setText(timeDelivered);
    edTimeCancelled->setText(timeCancelled);
}

// The driver and the driver's invoice are only written here; this screen has no getter for either.
void TCallLoggingFrame::ShowDriver(const QString& driverId, const QString& driverInvoice)
{
    edDriver->setText(driverId);
    edDriverInvoice->setText(driverInvoice);
}

QString TCallLoggingFrame::CustomerInvoice() const
{
    return edCustomerInvoice->text();
}

void TCallLoggingFrame::SetCustomerInvoice(const QString& invoice)
{
    edCustomerInvoice->setText(invoice);
}

QString TCallLoggingFrame::Contact() const
{
    return edContact->text();
}

void TCallLoggingFrame::SetContact(const QString& contact)
{
    edContact->setText(contact);
}

QString TCallLoggingFrame::CustomerRef2() const
{
    return edCustomerRef2->text();
}

void TCallLoggingFrame::SetCustomerRef2(const QString& reference)
{
    edCustomerRef2->setText(reference);
}

QString TCallLoggingFrame::SignedFor() const
{
    return edSignedFor->text();
}

void TCallLoggingFrame::SetSignedFor(const QString& signedFor)
{
    edSignedFor->setText(signedFor);
}

bool TCallLoggingFrame::Cancelled() const
{
    return edCancelled->isChecked();
}

// Checks or unchecks the cancelled box; Cancelled reads the same box back.
void TCallLoggingFrame::SetCancelled(bool cancelled)
{
    edCancelled->setChecked(cancelled);
}

// The radio of the status (pending and dispatched both show Ready) is the one enabled,
// selected and green; an unknown status leaves them as they are.
void TCallLoggingFrame::ShowStatus(TJobStatus status)
{
    // Stays null for any status the switch does not name, so the return below leaves every radio's
    // enabled state, check and palette as they were.
    QRadioButton* shown = nullptr;
    switch (status) {
    case TJobStatus::Pending:
    case TJobStatus::Dispatched:
        shown = edReady;
        break;
    case TJobStatus::Acknowledged:
        shown = edAck;
        break;
    case TJobStatus::Delivered:
        shown = edDelivered;
        break;
    }
    if (!shown)
        return;
    // The radio that matches the status is the only one enabled; for Acknowledged, edAck is
    // enabled, checked and drawn dark green, while edReady and edDelivered are disabled. The
    // palette of the other radios is not touched.
    for (QRadioButton* radio : {edReady, edAck, edDelivered}) {
        radio->setEnabled(radio == shown);
        if (radio != shown)
            continue;
        radio->setChecked(true);
        // Takes the radio's current palette and changes only its window-text colour, so any other
        // colours set on it stay.
        QPalette palette = radio->palette();
        palette.setColor(QPalette::WindowText, Qt::darkGreen);
        radio->setPalette(palette);
    }
}

void TCallLoggingFrame::ShowFlags(bool callOut, bool vanHire)
{
    edCallOut->setChecked(callOut);
    edVanHire->setChecked(vanHire);
}

// The weight is shown as the text it is given, with no unit or number formatting added.
void TCallLoggingFrame::ShowWeight(const QString& kilograms)
{
    edWeight->setText(kilograms);
}

void TCallLoggingFrame::ShowZones(const QString& zones)
{
    edZones->setText(zones);
}

// QDoubleSpinBox::setValue clamps each amount to its box's range and rounds it to the box's
// decimals.
void TCallLoggingFrame::ShowAmounts(double callOutCharge, double vanHireCharge, double weightCharge,
                                    double charge, double redemption)
{
    edCallOutCharge->setValue(callOutCharge);
    edVanHireCharge->setValue(vanHireCharge);
    edWeightCharge->setValue(weightCharge);
    edCharge->setValue(charge);
    edRedemption->setValue(redemption);
}
