/*
 * Call logging screen: one TJob at a time, created in Initialise and owned through Record, with
 * FJob as a typed pointer to the same object. NewEntry clears the entry in the Clearing state and
 * sets the defaults. A customer search fills the job ref, the lists, the default addresses and the
 * contact. A change of area prices the job again, and SaveEntry stamps a time in, requires a
 * reference and then starts a new entry. ShowJob loads a stored job, restores the previous keys if
 * loading fails, and locks the details when the job is invoiced. Key handling covers Alt plus
 * keypad 1–3 for the orientation, Ctrl+Space to repeat the last customer, and skipping a filled
 * origin; the note counter shows how many characters are left.
 */
#include "client/calllogging/CallLoggingFrame.h"

#include "client/calllogging/CustomerLookup.h"
#include "client/search/QuickSearch.h"
#include "client/data/FieldValue.h"
#include "client/data/MainData.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/EditorLook.h"
#include "client/framework/ListField.h"
#include "client/framework/ListFunctions.h"
#include "client/framework/Settings.h"
#include "client/jobs/Job.h"
#include "client/jobs/TimeOfDay.h"
#include "client/security/PermissionObjects.h"
#include "client/security/Permissions.h"
#include "client/security/Security.h"
#include "client/ui/prompts/Prompts.h"
#include "protocol/DateNumber.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;

QString TCallLoggingFrame::NoResultsMessage()
{
    return QuickSearch::NoResultsMessage();
}

QString TCallLoggingFrame::ReferenceRequiredMessage()
{
    return u"You must enter a customer reference."_s;
}

void TCallLoggingFrame::Initialise()
{
    TBaseFrame::Initialise();
    SetCaption(u"Call Logging"_s);
    IMainShell& shell = Shell();
    auto job = std::make_unique<TJob>(RecordContext(), shell.Data());
    job->SetConnection(&shell.Data().DBConnection);
    job->ZonePicker = &FZonePicker;
    job->Screen = this;
    // FJob is taken before the unique_ptr moves into Record, so both refer to the one job.
    FJob = job.get();
    Record = std::move(job);
    FirstField = edCustomer;
    // Each of these lists has an exit handler bound through BindComboExit.
    for (QComboBox* fixedList : {edOriginArea, edDestinationArea, edTimeFrame})
        BindComboExit(*fixedList);
    // Checked before FillAreaLists, so the first fill uses the local areas.
    edLocalOnly->setChecked(true);
    FillAreaLists();
    FillList(shell.Data().tbTimeFrame, *edTimeFrame, u"TimeFrameID"_s, u"TimeFrame"_s);
    NewEntry();
    ApplyLook();
    lblTest1->setVisible(shell.IsTest());
    lblTest2->setVisible(shell.IsTest());
}

void TCallLoggingFrame::FillAreaLists()
{
    TMainData& data = Shell().Data();
    // Local only chooses tbLocalArea over tbArea. The destination list is then copied from the
    // origin list, so both hold the same entries and zone keys.
    FillList(edLocalOnly->isChecked() ? data.tbLocalArea : data.tbArea, *edOriginArea, u"Zone"_s,
             u"Area"_s);
    CopyList(*edOriginArea, *edDestinationArea);
}

bool TCallLoggingFrame::NewEntry()
{
    // If the user declines to deal with unsaved changes, the current entry stays.
    if (!AskSaveChanges())
        return false;
    {
        const TFrameStateScope clearing(State, TFrameState::Clearing);
        // The last customer's name and reference are kept before ClearJob wipes them, for
        // RepeatLastCustomer.
        LastCustomerName = Job().Customer->CustomerName;
        LastCustomerRef = Job().CustomerRef;
        Job().ClearJob();
        Job().Mode = TRecordMode::New;
        if (FReadOnlyShown)
            MakeEditable();
        // Clearing the controls leaves the screen idle; the defaults below are not edits.
        ClearControls();
        // Set back to Clearing so the defaults set below are made while the screen is not idle.
        State = TFrameState::Clearing;
        DataChanged = false;
        CustomerChanged = false;
        CustomerResolved = false;
        ShowCallOutCharge();
        ShowVanHireCharge();
        edFrom->setChecked(true);
        edLocalOnly->setChecked(true);
        // The minimum date stands for "no time in yet", and SaveEntry replaces it with the current
        // time.
        edDateIn->setDateTime(edDateIn->minimumDateTime());
    }
    // This runs after the clearing scope ends. The default customer is searched as if typed, since
    // CustomerResolved was just reset.
    if (const QString name = Shell().DefaultCustomerName(); !name.isEmpty()) {
        edCustomer->setText(name);
        SearchForCustomer(edCustomer);
    }
    RefreshNoteSize();
    return false;
}

bool TCallLoggingFrame::SaveEntry()
{
    // The box being left has its exit handler run before the job is gathered.
    edVanHire->setFocus(Qt::OtherFocusReason);
    RunPendingExits();
    // For example, an entry saved with the date still at its minimum gets the current date and the
    // current time in its time box.
    if (edDateIn->dateTime() <= edDateIn->minimumDateTime()) {
        const QDateTime now = QDateTime::currentDateTime();
        edDateIn->setDateTime(now);
        edTimeIn->setText(TimeOfDay::TimeText(DateNumber::FromTime(now.time())));
    }
    // The reference is checked after the time is stamped; a missing reference leaves the entry on
    // screen unsaved.
    if (!CheckReference())
        return false;
    const bool saved = TBaseFrame::SaveEntry();
    if (saved)
        NewEntry();
    return saved;
}

bool TCallLoggingFrame::CheckReference()
{
    // A reference of spaces only counts as missing.
    if (!edCustomerRef1->currentText().trimmed().isEmpty())
        return true;
    edCustomerRef1->setFocus(Qt::OtherFocusReason);
    Prompts().Warning(ReferenceRequiredMessage());
    return false;
}

void TCallLoggingFrame::SearchForCustomer(QObject*)
{
    // Nothing more happens when the search failed or the customer was already resolved in this
    // entry.
    if (!ResolveCustomer())
        return;
    const TScreenLoading loading(*this);
    Guarded([this] {
        edCustomer->setText(Job().Customer->CustomerName);
        // A job ref is assigned once; a job that already has one keeps it.
        if (Job().JobRef == 0)
            Job().NewJobRef();
        edJobRef->setText(QString::number(Job().JobRef));
        edFullJobRef->setText(Job().FullJobRef());
        LoadCustomerLists();
        DefaultAddresses(false);
        edContact->setText(Job().CustomerContact);
    });
}

bool TCallLoggingFrame::FindCustomer(const QString& text)
{
    // Users with read on ViewAllCustomers search with an empty user name. Others pass their
    // database user name.
    const bool seesAll = Shell().Security().Permissions().HasPermission(
        PermissionObject::ViewAllCustomers, TRight::Read);
    return CustomerLookup::QuickFind(
        Shell().Data(), Prompts(), this, text, u"ActiveCustomer"_s,
        seesAll ? QString() : Shell().Settings().DatabaseSettings().UserName, *Job().Customer);
}

TBaseJob& TCallLoggingFrame::BookingJob() const
{
    return *FJob;
}

// An area filled in from the customer must be an entry of the lists, or the job could not be
// priced.
void TCallLoggingFrame::PrepareAreas(TJobOrientation orientation)
{
    const QString area = Job().Customer->StreetArea;
    // Example: with local only checked and the customer's street area absent from the local list,
    // the box is unchecked and both lists are refilled with all areas. The blocker keeps the box's
    // own handlers from running during this.
    if (orientation != TJobOrientation::Neither && edLocalOnly->isChecked() && !area.isEmpty() &&
        edOriginArea->findText(area, Qt::MatchFixedString) < 0) {
        const QSignalBlocker quiet(edLocalOnly);
        edLocalOnly->setChecked(false);
        FillAreaLists();
    }
}

void TCallLoggingFrame::SetOrientation(QObject*)
{
    // The box the click took the focus from is done with first.
    RunPendingExits();
    DefaultAddresses(true);
    RefreshNoteSize();
}

void TCallLoggingFrame::AreasChanged()
{
    // Matching ignores letter case. A typed area not in a list gives -1, and nothing is priced.
    const int origin = edOriginArea->findText(edOriginArea->currentText(), Qt::MatchFixedString);
    const int destination =
        edDestinationArea->findText(edDestinationArea->currentText(), Qt::MatchFixedString);
    if (edOriginArea->currentText().isEmpty() || edDestinationArea->currentText().isEmpty() ||
        origin < 0 || destination < 0)
        return;
    const TScreenLoading loading(*this);
    Guarded([&] {
        ApplyAreas(origin, destination);
        TJob& job = Job();
        job.CalculateCharge();
        edRedemption->setValue(job.Redemption);
        edCharge->setValue(job.Charge);
        // The charge's own handler is held off here, and the total quoted to the caller
        // must not stay at the old price.
        UpdateTotalCost();
    });
}

void TCallLoggingFrame::UpdateTotalCost()
{
    edTotalCost->setValue(Job().TotalCost());
}

QString TCallLoggingFrame::NoteSummary() const
{
    const QString customer = edCustomer->text();
    const QString origin = edOriginAddress->currentText();
    const QString originArea = edOriginArea->currentText();
    const QString destination = edDestinationAddress->currentText();
    const QString destinationArea = edDestinationArea->currentText();
    const QString timeIn = edTimeIn->text();
    const QString job = edFullJobRef->text();
    // With From the customer is the origin, so only the destination is written out. With To the
    // customer is the destination. With Neither both addresses appear.
    if (edFrom->isChecked())
        return u"%1 - %2 %3 Time In %4 Job %5"_s.arg(customer, destination, destinationArea, timeIn,
                                                     job);
    if (edTo->isChecked())
        return u"%1 %2 - %3 Time In %4 Job %5"_s.arg(origin, originArea, customer, timeIn, job);
    return u"%1 %2 - %3 %4 Time In %5 Job %6"_s.arg(origin, originArea, destination,
                                                    destinationArea, timeIn, job);
}

void TCallLoggingFrame::RefreshNoteSize()
{
    // For example, with NoteLimit 100, a summary of 60 characters and notes of 50, the label shows
    // (-10); the count can go below zero.
    const auto left = NoteLimit - NoteSummary().size() - edNotes->toPlainText().size();
    lblNoteSize->setText(u"(%1)"_s.arg(left));
}

void TCallLoggingFrame::ApplyPermissions()
{
    const TPermissions& rights = Shell().Security().Permissions();
    // The driver panel is shown only with read on DriverRedemptions. Without edit on
    // CustomerRates, the charge, zones and extra charges are read only.
    pnlDriver->setVisible(rights.HasPermission(PermissionObject::DriverRedemptions, TRight::Read));
    const bool ratesFixed = !rights.HasPermission(PermissionObject::CustomerRates, TRight::Edit);
    edCharge->setReadOnly(ratesFixed);
    edZones->setReadOnly(ratesFixed);
    for (QDoubleSpinBox* box : {edCallOutCharge, edVanHireCharge, edWeightCharge})
        box->setReadOnly(ratesFixed);
}

void TCallLoggingFrame::ApplyLook()
{
    ApplyPermissions();
    ApplyReadOnlyStyle();
    // Reached by the mouse only.
    for (QWidget* control :
         {static_cast<QWidget*>(edLocalOnly), static_cast<QWidget*>(edSignedFor)})
        TEditorLook::SetTabStop(*control, false);
}

namespace {

bool IsOrientationKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    // Both Alt and the keypad modifier are needed, and only digits 1 to 3 count.
    return (mods & Qt::AltModifier) && (mods & Qt::KeypadModifier) && key.key() >= Qt::Key_1 &&
           key.key() <= Qt::Key_3;
}

} // namespace

// Alt with a keypad digit would otherwise go to the radios' mnemonics, which click late;
// taken as a key press it reaches FrameKeyDown.
bool TCallLoggingFrame::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        IsOrientationKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes the key arrive as an ordinary key press.
        event->accept();
        return true;
    }
    return TBaseFrame::event(event);
}

void TCallLoggingFrame::FrameKeyDown(QObject*, int& key, Qt::KeyboardModifiers shift)
{
    // SkipFilledOrigin gets the key first and may consume it.
    if (SkipFilledOrigin(key, shift))
        return;
    if (!(shift & Qt::AltModifier) || !(shift & Qt::KeypadModifier))
        return;

    const std::pair<int, QRadioButton*> radios[] = {
        {Qt::Key_1, edFrom}, {Qt::Key_2, edTo}, {Qt::Key_3, edNeither}};
    for (const auto& [digit, radio] : radios) {
        if (key != digit)
            continue;
        // The radio is focused and then clicked, so the click goes through the radio's own
        // handling. A key of 0 consumes the press.
        radio->setFocus(Qt::ShortcutFocusReason);
        radio->click();
        key = 0;
        return;
    }
}

// Moving on from the reference when From has filled the origin goes straight to the
// destination: the origin is done, and leaving it again would look its area up afresh.
bool TCallLoggingFrame::SkipFilledOrigin(int& key, Qt::KeyboardModifiers shift)
{
    const bool movesOn = key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Only an unmodified Tab, Return or Enter counts, with the keypad modifier allowed. Shift+Tab
    // still moves back normally.
    if (!movesOn || (shift & ~Qt::KeypadModifier) || !edCustomerRef1->hasFocus() ||
        !edFrom->isChecked() || !CustomerChanged || edOriginAddress->currentText().isEmpty())
        return false;
    edDestinationAddress->setFocus(Qt::TabFocusReason);
    key = 0;
    return true;
}

bool TCallLoggingFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edCustomer && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the space out of the customer box.
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
            RepeatLastCustomer();
            return true;
        }
    }
    return TBaseFrame::eventFilter(watched, event);
}

void TCallLoggingFrame::RepeatLastCustomer()
{
    if (LastCustomerName.isEmpty())
        return;
    edCustomer->setText(LastCustomerName);
    // Without a saved reference the user is taken to the reference box. With one, it is filled and
    // the cursor goes on to the destination address.
    if (LastCustomerRef.isEmpty()) {
        edCustomerRef1->setFocus(Qt::OtherFocusReason);
        return;
    }
    edCustomerRef1->setEditText(LastCustomerRef);
    edDestinationAddress->setFocus(Qt::OtherFocusReason);
}

void TCallLoggingFrame::SetDetailsEditable(bool editable)
{
    for (QGroupBox* band : {pnlJobDetails, pnlFlags, pnlExtraCharges, pnlZoneDetails})
        SetEditable(band, editable);
    // The total is always worked out, never typed.
    edTotalCost->setReadOnly(true);
    // NewEntry reads this to make the next entry editable again.
    FReadOnlyShown = !editable;
}

// After an invoiced job the next entry takes input again.
void TCallLoggingFrame::MakeEditable()
{
    SetDetailsEditable(true);
    // ShowJob disabled these radios; a new entry enables them again.
    for (QRadioButton* radio : {edReady, edAck, edDelivered})
        radio->setEnabled(true);
    ApplyLook();
}

bool TCallLoggingFrame::ShowJob(const QString& jobRef, const QString& dateIn, bool archived)
{
    TJob& job = Job();
    double day = 0;
    // A date that cannot be read returns false before the job is changed.
    if (!Guarded([&] {
            day = TimeOfDay::DayOf(
                FieldValue::Coerced(TValue::Text(dateIn), TFieldType::DateTime).AsFloat());
        }))
        return false;
    {
        const TFrameStateScope loading(State, TFrameState::Loading);
        // The job's keys and mode are saved so that a failed load can put them back.
        const QString previousTable = job.TableName;
        const int previousJobRef = job.JobRef;
        const double previousDateIn = job.DateIn;
        const TRecordMode previousMode = job.Mode;
        job.TableName = archived ? u"DispatchesOld"_s : u"DispatchesToday"_s;
        job.JobRef = jobRef.toInt();
        job.DateIn = day;
        if (!job.Load()) {
            // The entry on screen stays what it was, and so does the row it saves to.
            job.TableName = previousTable;
            job.JobRef = previousJobRef;
            job.DateIn = previousDateIn;
            job.Mode = previousMode;
            return false;
        }
        // The lists are loaded inside the Loading scope, before the record is shown.
        Guarded([this] { LoadCustomerLists(); });
    }
    ShowRecord();
    // Unchanged while the screen is filled, so AddressExit flags no new addresses.
    job.Mode = TRecordMode::Unchanged;
    {
        const TScreenLoading loading(*this);
        // The customer box was not typed in for this job.
        CustomerChanged = false;
        ShowCallOutCharge();
        ShowVanHireCharge();
        UpdateTotalCost();
        // Marked resolved so that leaving the customer box does not search again.
        CustomerResolved = true;
        // A job with a customer invoice is shown read only.
        SetDetailsEditable(job.CustomerInvoice.isEmpty());
        for (QRadioButton* radio : {edReady, edAck, edDelivered})
            radio->setEnabled(false);
        ApplyLook();
        // Changed once the screen is filled, ready for edits to this job.
        job.Mode = TRecordMode::Changed;
        DataChanged = false;
    }
    RefreshNoteSize();
    return true;
}
