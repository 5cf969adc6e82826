/*
 * Runs the regular jobs screen around a TRegularJob record. Initialise binds the record to this
 * screen and the shared connection, fills the area and time frame lists, opens the regulars
 * dataset and starts a new entry. Exits from the form's boxes are dispatched to per-box handlers
 * that resolve the customer, the reference and the addresses into the job. Choosing both areas
 * applies the zones and time frame, saving reloads the grid, and a double-click on a grid row
 * loads that regular. CustomerChanged and CustomerResolved record whether the customer box still
 * needs a search.
 */
#include "client/calllogging/RegularsFrame.h"

#include "client/calllogging/CustomerLookup.h"
#include "client/data/MainData.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/ListField.h"
#include "client/framework/ListFunctions.h"
#include "client/framework/Settings.h"
#include "client/jobs/RegularJob.h"
#include "client/ui/prompts/Prompts.h"
#include "protocol/DateNumber.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

using namespace Qt::Literals::StringLiterals;

void TRegularsFrame::Initialise()
{
    TBaseFrame::Initialise();
    SetCaption(u"Regular Jobs"_s);
    IMainShell& shell = Shell();
    // The job is owned by Record; FJob keeps an untyped-free pointer to the same object for direct
    // access, and that pointer is valid only while Record holds it.
    auto job = std::make_unique<TRegularJob>(RecordContext(), shell.Data());
    job->SetConnection(&shell.Data().DBConnection);
    // The job reaches the zone picker and this screen through these pointers, so both must stay
    // alive as long as the job does.
    job->ZonePicker = &FZonePicker;
    job->Screen = this;
    FJob = job.get();
    Record = std::move(job);
    FirstField = edCustomer;
    TMainData& data = shell.Data();
    // The origin area list is keyed by Zone and shows Area; the destination list copies it, so
    // both ends offer the same areas.
    FillList(data.tbArea, *edOriginArea, u"Zone"_s, u"Area"_s);
    CopyList(*edOriginArea, *edDestinationArea);
    FillList(data.tbTimeFrame, *edTimeFrame, u"TimeFrameID"_s, u"TimeFrame"_s);
    // The dataset is opened only when it is not already active, so a second Initialise does not
    // query it again.
    if (!data.tbRegulars.Active())
        data.tbRegulars.Open();
    NewEntry();
}

bool TRegularsFrame::NewEntry()
{
    // Cancel on the unsaved-changes question keeps the current entry and returns false.
    if (!AskSaveChanges())
        return false;
    bool started = false;
    // A server failure is shown by Guarded, and started then stays false.
    Guarded([this, &started] { started = TBaseFrame::NewEntry(); });
    // Without an id from the server the entry on screen stays as it was.
    if (!started)
        return false;
    // A new regular goes from the customer, as its record says.
    {
        // The state stays Clearing only for this block.
        const TFrameStateScope clearing(State, TFrameState::Clearing);
        edFrom->setChecked(true);
    }
    // Both flags are cleared so that leaving the customer box on the new entry searches again.
    CustomerChanged = false;
    CustomerResolved = false;
    return started;
}

bool TRegularsFrame::SaveEntry()
{
    // The box being left has its exit handler run before the regular is gathered.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // The customer flag is cleared only when the save succeeded, so a failed save keeps the
    // customer marked as changed.
    const bool saved = TBaseFrame::SaveEntry();
    if (saved)
        CustomerChanged = false;
    // The grid is read again even when the save failed.
    RefreshGrid();
    return saved;
}

void TRegularsFrame::RefreshGrid()
{
    Guarded([this] {
        TDBQuery& regulars = Shell().Data().tbRegulars;
        // Closing and reopening the dataset queries it again, so the grid shows the rows as the
        // server now has them.
        regulars.Close();
        regulars.Open();
    });
}

void TRegularsFrame::EditorExit(QWidget* sender)
{
    // The base handling runs first for every box; only the four boxes named here get extra
    // handling.
    TBaseFrame::EditorExit(sender);
    if (sender == edCustomer)
        edCustomerExit();
    else if (sender == edCustomerRef1)
        edCustomerRef1Exit();
    else if (sender == edOriginAddress)
        edOriginAddressExit();
    else if (sender == edDestinationAddress)
        edDestinationAddressExit();
}

void TRegularsFrame::edCustomerExit()
{
    // Nothing on screen changes unless ResolveCustomer reports that the customer was resolved.
    if (!ResolveCustomer())
        return;
    const TScreenLoading loading(*this);
    edCustomer->setText(Job().Customer->CustomerName);
    // The current time is converted to a date number and back through ShownTime before it fills
    // the time in box.
    edTimeIn->setTime(TRegularJob::ShownTime(DateNumber::FromTime(QTime::currentTime())));
    DefaultAddresses(false);
    Guarded([this] { LoadCustomerLists(); });
}

bool TRegularsFrame::FindCustomer(const QString& text)
{
    // The empty user name leaves the search unlimited to any one user, and "Customer" is the find
    // type.
    return CustomerLookup::QuickFind(Shell().Data(), Prompts(), this, text, u"Customer"_s,
                                     QString(), *Job().Customer);
}

TBaseJob& TRegularsFrame::BookingJob() const
{
    return *FJob;
}

void TRegularsFrame::edCustomerPropertiesButtonClick()
{
    // The find action runs the same path as leaving the customer box.
    edCustomerExit();
}

void TRegularsFrame::edCustomerChange()
{
    CustomerTyped();
}

void TRegularsFrame::SetOrientation(QObject*)
{
    // The box the click took the focus from is done with first.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    DefaultAddresses(true);
}

void TRegularsFrame::edCustomerRef1Exit()
{
    ReferenceExit();
}

void TRegularsFrame::edOriginAddressExit()
{
    // The typed origin address, its area box and the job's new origin address go to the shared
    // address handling.
    AddressExit(*edOriginAddress, *edOriginArea, Job().NewOriginAddress);
}

void TRegularsFrame::edDestinationAddressExit()
{
    AddressExit(*edDestinationAddress, *edDestinationArea, Job().NewDestinationAddress);
}

bool TRegularsFrame::KnownAddress(const QComboBox& address, QComboBox& area)
{
    const QString text = address.currentText();
    if (!ListContains(address, text, false))
        return false;
    // MatchFixedString matches the whole text without regard to case, so "1 high st" finds "1 High
    // St". The area box is then set to that entry's key; a key missing from the area list gives
    // index -1, which leaves no area selected.
    const int entry = address.findText(text, Qt::MatchFixedString);
    if (entry >= 0)
        area.setCurrentIndex(
            area.findText(TListField::At(address, entry).Key, Qt::MatchFixedString));
    return true;
}

void TRegularsFrame::edOriginAreaChange()
{
    // Changes the screen makes by itself are ignored here, so only idle changes mark the entry
    // modified.
    if (!Idle())
        return;
    MarkModified();
    const int origin = edOriginArea->currentIndex();
    const int destination = edDestinationArea->currentIndex();
    // Both areas are needed, and -1 means that one of them has none chosen.
    if (origin < 0 || destination < 0)
        return;
    Guarded([&] { ApplyAreas(origin, destination); });
}

// The charge is worked out as for a job, though this screen neither shows nor stores it.
void TRegularsFrame::edTimeFramePropertiesChange(int index)
{
    TimeFrameChange(index);
}

void TRegularsFrame::RegularsGridDblClick()
{
    const QModelIndex current = tvRegulars->currentIndex();
    TDBQuery& regulars = Shell().Data().tbRegulars;
    // The view's row is mapped to the dataset row through the model; when there is no current row
    // or the move fails, the form is left as it was.
    if (!current.isValid() || !regulars.MoveTo(grdRegulars->Model->DatasetRow(current.row())))
        return;
    TRegularJob& job = Job();
    // The id is read as an integer and narrowed to int before the load.
    job.JobRef = static_cast<int>(regulars.FieldByName(u"RegularID"_s).AsInteger());
    if (!job.Load())
        return;
    // The regular's own customer: its lists are offered, and leaving the box searches
    // nothing.
    {
        const TScreenLoading loading(*this);
        Guarded([this] { LoadCustomerLists(); });
    }
    ShowRecord();
    // The regular's customer counts as resolved, so leaving the customer box does not search
    // again.
    CustomerChanged = false;
    CustomerResolved = true;
    // Applies the loaded areas through the same handler that a user's choice of area uses.
    edOriginAreaChange();
}

QTime TRegularsFrame::TimeIn() const
{
    return edTimeIn->time();
}

void TRegularsFrame::SetTimeIn(const QTime& timeIn)
{
    edTimeIn->setTime(timeIn);
}

QString TRegularsFrame::OrigContact() const
{
    return edOrigContact->text();
}

void TRegularsFrame::SetOrigContact(const QString& contact)
{
    edOrigContact->setText(contact);
}

QString TRegularsFrame::DestContact() const
{
    return edDestContact->text();
}

void TRegularsFrame::SetDestContact(const QString& contact)
{
    edDestContact->setText(contact);
}

QString TRegularsFrame::ZonesText() const
{
    return edZones->text();
}
