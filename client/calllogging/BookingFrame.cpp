/*
 * Implements the controls shared by the booking screens and the steps that tie them to the booking
 * job. The record reads and writes the customer reference, addresses, areas, time frame,
 * orientation and notes through the accessors here. Customer entry goes from CustomerTyped, which
 * marks the entry changed and unresolved, to ResolveCustomer, which searches once; the screen then
 * calls LoadCustomerLists and DefaultAddresses to fill the lists and a route end from the
 * customer. ApplyAreas turns two area entries into zones, a zone count and a time frame, and
 * TimeFrameChange reprices the job. CustomerChanged and CustomerResolved carry the entry's state
 * between these steps and the derived screens.
 */
#include "client/calllogging/BookingFrame.h"

#include "client/calllogging/CustomerLookup.h"
#include "client/calllogging/FormControls.h"
#include "client/data/MainData.h"
#include "client/framework/ListField.h"
#include "client/framework/ListFunctions.h"
#include "client/framework/ScreenControls.h"
#include "client/jobs/BaseJob.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;
using ScreenControls::ShowText;

TBookingFrame::TBookingFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
{}

void TBookingFrame::ShowCustomer(const QString& customerName)
{
    edCustomer->setText(customerName);
}

QString TBookingFrame::CustomerRef1() const
{
    return edCustomerRef1->currentText();
}

void TBookingFrame::SetCustomerRef1(const QString& reference)
{
    ShowText(*edCustomerRef1, reference);
}

QString TBookingFrame::OriginAddress() const
{
    return edOriginAddress->currentText();
}

void TBookingFrame::SetOriginAddress(const QString& address)
{
    ShowText(*edOriginAddress, address);
}

QString TBookingFrame::OriginArea() const
{
    return edOriginArea->currentText();
}

void TBookingFrame::SetOriginArea(const QString& area)
{
    ShowText(*edOriginArea, area);
}

QString TBookingFrame::DestinationAddress() const
{
    return edDestinationAddress->currentText();
}

void TBookingFrame::SetDestinationAddress(const QString& address)
{
    ShowText(*edDestinationAddress, address);
}

QString TBookingFrame::DestinationArea() const
{
    return edDestinationArea->currentText();
}

void TBookingFrame::SetDestinationArea(const QString& area)
{
    ShowText(*edDestinationArea, area);
}

std::optional<QString> TBookingFrame::TimeFrameID() const
{
    const QString shown = edTimeFrame->currentText();
    // An empty box means no time frame is chosen, not an empty key.
    if (shown.isEmpty())
        return std::nullopt;
    // MatchFixedString compares without regard to letter case, so the key comes from the entry
    // whose text matches what is shown.
    return TListField::At(*edTimeFrame, edTimeFrame->findText(shown, Qt::MatchFixedString)).Key;
}

void TBookingFrame::SetTimeFrameID(const QString& timeFrameId)
{
    // An empty ID clears the selection with index -1; any other ID selects the entry carrying that
    // key.
    edTimeFrame->setCurrentIndex(
        timeFrameId.isEmpty() ? -1 : TListField::IndexOf(*edTimeFrame, timeFrameId));
}

int TBookingFrame::OrientationCode() const
{
    const QList<QRadioButton*> radios = OrientationRadios();
    // The code is the radio's place in OrientationRadios: From 0, To 1, Neither 2. It is -1 when
    // no radio is checked.
    for (int code = 0; code < radios.size(); ++code) {
        if (radios.at(code)->isChecked())
            return code;
    }
    return -1;
}

void TBookingFrame::SetOrientationCode(int code)
{
    // QList::value gives nullptr for a code outside 0..2, so an unknown code changes nothing.
    if (QRadioButton* radio = OrientationRadios().value(code))
        radio->setChecked(true);
}

QString TBookingFrame::Notes() const
{
    return edNotes->toPlainText();
}

void TBookingFrame::SetNotes(const QString& notes)
{
    edNotes->setPlainText(notes);
}

bool TBookingFrame::CustomerTyped()
{
    // Typing that arrives while the screen is not idle neither marks the entry modified nor
    // unresolves the customer.
    if (!Idle())
        return false;
    MarkModified();
    CustomerChanged = true;
    CustomerResolved = false;
    return true;
}

bool TBookingFrame::ResolveCustomer()
{
    // A non-empty, unresolved box is searched, and a failed search keeps the focus there. An empty
    // box skips the search and is marked resolved, so it returns true once. An already resolved
    // customer returns false, so the screen does not repeat its follow-up.
    if (!CustomerResolved && !edCustomer->text().isEmpty() && !FindCustomer(edCustomer->text())) {
        edCustomer->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (CustomerResolved)
        return false;
    CustomerResolved = true;
    return true;
}

void TBookingFrame::LoadCustomerLists()
{
    TMainData& data = Shell().Data();
    const QString customerId = BookingJob().Customer->ID;
    // The query is closed before its parameter is set so it runs again for this customer.
    data.tbCustomerReference.Close();
    data.tbCustomerReference.ParamByName(u"CustomerID"_s).SetAsString(customerId);
    FillList(data.tbCustomerReference, *edCustomerRef1, {}, u"Reference"_s);
    data.tbCustomerAddress.Close();
    data.tbCustomerAddress.ParamByName(u"CustomerID"_s).SetAsString(customerId);
    // The address query is opened here because RefreshAddressLists only reads from it.
    data.tbCustomerAddress.Open();
    RefreshAddressLists();
}

void TBookingFrame::RefreshAddressLists()
{
    TDBQuery& addresses = Shell().Data().tbCustomerAddress;
    // Both address lists are filled from the same query, keyed by Area and showing Address.
    for (QComboBox* list : {edOriginAddress, edDestinationAddress})
        FillList(addresses, *list, u"Area"_s, u"Address"_s);
}

TJobOrientation TBookingFrame::SelectedOrientation() const
{
    // From wins over To, and when neither is checked the result is Neither.
    return edFrom->isChecked() ? TJobOrientation::From
           : edTo->isChecked() ? TJobOrientation::To
                               : TJobOrientation::Neither;
}

void TBookingFrame::DefaultAddresses(bool moveFocus)
{
    // A stored job that is only shown keeps its own addresses; they are replaced only after the
    // customer box was typed in.
    if (!CustomerChanged)
        return;
    const TJobOrientation orientation = SelectedOrientation();
    // PrepareAreas runs first so that the area lists hold the customer's area before it is placed
    // in an area box.
    PrepareAreas(orientation);
    QComboBox& next = CustomerLookup::ShowCustomerAddress(
        orientation, *BookingJob().Customer,
        {*edOriginAddress, *edOriginArea, *edDestinationAddress, *edDestinationArea});
    // ShowCustomerAddress returns the box to continue in, which depends on the orientation.
    if (moveFocus)
        next.setFocus(Qt::OtherFocusReason);
}

void TBookingFrame::ReferenceExit()
{
    TBaseJob& job = BookingJob();
    const QString reference = edCustomerRef1->currentText();
    // A locked reference list never records a new reference, and the box's exit falls back to
    // ComboExit.
    if (job.Customer->ReferenceLocked) {
        job.NewReference = false;
        ComboExit(edCustomerRef1);
        return;
    }
    job.NewReference = !reference.isEmpty() && !ListContains(*edCustomerRef1, reference, false);
}

void TBookingFrame::AddressExit(QComboBox& address, QComboBox& area, bool& newAddress)
{
    // A record being shown without changes gets no new-address flag.
    if (BookingJob().Mode == TRecordMode::Unchanged)
        return;
    newAddress = !KnownAddress(address, area);
}

void TBookingFrame::ApplyAreas(int origin, int destination)
{
    TBaseJob& job = BookingJob();
    job.OriginArea = edOriginArea->itemText(origin);
    job.DestinationArea = edDestinationArea->itemText(destination);
    job.OriginZone = TListField::At(*edOriginArea, origin).Key.toInt();
    job.DestinationZone = TListField::At(*edDestinationArea, destination).Key.toInt();
    // The job works out the zone count from the two zones just set.
    edZones->setText(QString::number(job.CalculateZones()));
    // The usual time frame for these zones replaces whatever was chosen. If its text is not in the
    // list, findText gives -1 and the selection is cleared.
    job.TimeFrameID = job.ZoneTimeFrame();
    edTimeFrame->setCurrentIndex(
        edTimeFrame->findText(job.FindTimeFrameText(*edTimeFrame->model())));
}

void TBookingFrame::TimeFrameChange(int index)
{
    // An index below 0 comes from a cleared list, not from a pick.
    if (!Idle() || index < 0)
        return;
    MarkModified();
    BookingJob().TimeFrameID = TListField::At(*edTimeFrame, index).Key;
    Guarded([this] {
        BookingJob().CalculateCharge();
        ShowCharges();
    });
}

void TBookingFrame::BuildCustomerBox(QWidget* band)
{
    edCustomer = FormControls::LineEdit(band, u"edCustomer"_s);
    // The find button sits at the trailing end inside the customer box rather than as a separate
    // widget.
    actFindCustomer =
        edCustomer->addAction(band->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                              QLineEdit::TrailingPosition);
    actFindCustomer->setObjectName(u"actFindCustomer"_s);
    actFindCustomer->setToolTip(u"Find Customer"_s);
}

QGroupBox* TBookingFrame::BuildOrientation()
{
    grpOrientation = FormControls::OrientationBand(this, edFrom, edTo, edNeither);
    return grpOrientation;
}
