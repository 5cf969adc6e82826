// What the call logging screen does as the user edits and leaves its boxes.
#include "client/calllogging/CallLoggingFrame.h"

#include "client/calllogging/ItemEditForm.h"
#include "client/data/MainData.h"
#include "client/data/SqlQuote.h"
#include "client/framework/ListField.h"
#include "client/framework/ListFunctions.h"
#include "client/jobs/Job.h"
#include "client/jobs/TimeOfDay.h"
#include "client/ui/prompts/Prompts.h"
#include "protocol/DateNumber.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTime>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Converts the current wall-clock time with DateNumber::FromTime and formats it with
// TimeOfDay::TimeText, which gives the text that CancelledClick writes into the time boxes.
QString TimeNow()
{
    return TimeOfDay::TimeText(DateNumber::FromTime(QTime::currentTime()));
}

} // namespace

// The constructor calls this right after BuildControls, because every widget pointer used here is
// still null until the layout has built it.
void TCallLoggingFrame::ConnectHandlers()
{
    connect(actFindCustomer, &QAction::triggered, this, [this] { SearchForCustomer(edCustomer); });
    // Every keystroke in the customer box reaches CustomerChange. The search itself waits until
    // the box is left (see EditorExit).
    connect(edCustomer, &QLineEdit::textChanged, this, [this] { CustomerChange(); });
    connect(edCustomerRef1, &QComboBox::currentTextChanged, this, [this] { MarkModified(); });
    // The origin area shares ChangeAddress with both addresses. The destination area only marks
    // the entry modified, because its pricing runs from DestinationAreaExit when the box is left.
    for (QComboBox* box : {edOriginAddress, edDestinationAddress, edOriginArea})
        connect(box, &QComboBox::currentTextChanged, this, [this] { ChangeAddress(); });
    connect(edDestinationArea, &QComboBox::currentTextChanged, this, [this] { MarkModified(); });
    // A pick from the list prices at once; a name typed in full prices when the box is left,
    // not at every key.
    connect(edTimeFrame, &QComboBox::activated, this,
            [this](int index) { TimeFrameChange(index); });
    // Each radio button is captured by value, so SetOrientation is told which of the three was
    // clicked.
    for (QRadioButton* radio : {edFrom, edTo, edNeither})
        connect(radio, &QRadioButton::clicked, this, [this, radio] { SetOrientation(radio); });
    connect(edLocalOnly, &QCheckBox::toggled, this, [this] { LocalOnlyClick(); });
    connect(edNotes, &QPlainTextEdit::textChanged, this, [this] {
        MarkModified();
        RefreshNoteSize();
    });
    for (QLineEdit* edit : {edCustomerRef2, edContact, edSignedFor})
        connect(edit, &QLineEdit::textChanged, this, [this] { MarkModified(); });
    connect(btnEditReference, &QToolButton::clicked, this, [this] { EditReferencesClick(); });
    // Both address buttons open the same editor over the customer's whole address list.
    for (QToolButton* button : {btnEditAddress1, btnEditAddress2})
        connect(button, &QToolButton::clicked, this, [this] { EditAddressesClick(); });
}

// Like ConnectHandlers, this needs the built widgets, so it runs after BuildControls.
void TCallLoggingFrame::ConnectChargeHandlers()
{
    connect(edCallOut, &QCheckBox::toggled, this, [this] { CallOutClick(); });
    connect(edVanHire, &QCheckBox::toggled, this, [this] { VanHireClick(); });
    connect(edCancelled, &QCheckBox::toggled, this, [this] { CancelledClick(); });
    // The validator accepts 0 to 1,000,000 with up to three decimals. It still lets through
    // intermediate texts, and textChanged fires for them, so WeightChange checks the conversion
    // again.
    edWeight->setValidator(new QDoubleValidator(0, 1e6, 3, edWeight));
    connect(edWeight, &QLineEdit::textChanged, this,
            [this](const QString& text) { WeightChange(text); });
    connect(edZones, &QLineEdit::textChanged, this, [this] { ZonesChange(); });
    // Each amount box is paired with the TBaseJob field it writes, as a pointer to member, so that
    // one lambda serves all five boxes.
    const std::pair<QDoubleSpinBox*, double TBaseJob::*> amounts[] = {
        {edCharge, &TBaseJob::Charge},
        {edCallOutCharge, &TBaseJob::CallOutCharge},
        {edVanHireCharge, &TBaseJob::VanHireCharge},
        {edWeightCharge, &TBaseJob::WeightCharge},
        {edRedemption, &TBaseJob::Redemption}};
    for (const auto& [box, field] : amounts) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, field](double value) {
            // Does nothing unless Idle(). Otherwise it marks the entry modified, copies the spin
            // box value into that box's job field and recomputes the total.
            if (!Idle())
                return;
            MarkModified();
            Job().*field = value;
            UpdateTotalCost();
        });
    }
}

void TCallLoggingFrame::CustomerChange()
{
    // The note allowance is refreshed only when CustomerTyped() reports true.
    if (CustomerTyped())
        RefreshNoteSize();
}

void TCallLoggingFrame::ChangeAddress()
{
    MarkModified();
    RefreshNoteSize();
}

// Redemption first: the charge's own handler brings the total up to date.
void TCallLoggingFrame::ShowCharges()
{
    edRedemption->setValue(Job().Redemption);
    edCharge->setValue(Job().Charge);
    // The total is recomputed here as well, because QDoubleSpinBox emits valueChanged only when
    // the value really changes. Setting a box to the amount it already holds would otherwise leave
    // the total untouched.
    UpdateTotalCost();
}

void TCallLoggingFrame::ShowCallOutCharge()
{
    // The box is usable only for a call-out job whose charge box is editable. While edCharge is
    // read only, this box stays disabled whatever the flag.
    edCallOutCharge->setEnabled(Job().CallOut && !edCharge->isReadOnly());
}

void TCallLoggingFrame::ShowVanHireCharge()
{
    edVanHireCharge->setEnabled(Job().VanHire && !edCharge->isReadOnly());
}

void TCallLoggingFrame::CallOutClick()
{
    if (!Idle())
        return;
    MarkModified();
    TJob& job = Job();
    // SetCallOut runs first, so the box then shows the job's CallOutCharge as it stands after the
    // change.
    job.SetCallOut(edCallOut->isChecked());
    edCallOutCharge->setValue(job.CallOutCharge);
    ShowCallOutCharge();
    if (job.CallOut) {
        // A call-out job is charged its call-out charge alone.
        edCharge->setValue(0);
        edRedemption->setValue(CallOutRedemption);
        job.Charge = 0;
        job.Redemption = CallOutRedemption;
        UpdateTotalCost();
        return;
    }
    // Unticking call-out reprices the job with CalculateCharge, guarded. ShowCharges then puts the
    // new Charge and Redemption back into the boxes.
    Guarded([&job] { job.CalculateCharge(); });
    ShowCharges();
}

void TCallLoggingFrame::VanHireClick()
{
    if (!Idle())
        return;
    MarkModified();
    Job().SetVanHire(edVanHire->isChecked());
    edVanHireCharge->setValue(Job().VanHireCharge);
    ShowVanHireCharge();
    UpdateTotalCost();
}

// The validator keeps letters out; a text that still is no number leaves the weight alone.
void TCallLoggingFrame::WeightChange(const QString& text)
{
    if (!Idle())
        return;
    bool number = true;
    // Blank text counts as 0 kg. QLocale() uses the default locale, so the decimal separator
    // matches what the validator accepts. For example, "12.5" gives 12.5 in a locale that uses a
    // point, while a lone "-" fails to convert and the function returns before anything is marked
    // modified.
    const double kilograms = text.trimmed().isEmpty() ? 0 : QLocale().toDouble(text, &number);
    if (!number)
        return;
    MarkModified();
    Job().SetWeight(kilograms);
    edWeightCharge->setValue(Job().WeightCharge);
    UpdateTotalCost();
}

void TCallLoggingFrame::ZonesChange()
{
    if (!Idle())
        return;
    MarkModified();
    // Text that is not a whole number gives 0 through toInt, so 0 zones is set.
    Guarded([this] { Job().SetZones(edZones->text().toInt()); });
}

void TCallLoggingFrame::CancelledClick()
{
    if (!Idle())
        return;
    MarkModified();
    // Ticking zeroes the charge and redemption through their boxes, whose handlers write the job
    // fields, and stamps the cancel time. Unticking re-applies the zones, reprices through
    // AreasChanged, restamps Time In with now and clears the cancel time.
    if (edCancelled->isChecked()) {
        edCharge->setValue(0);
        edRedemption->setValue(0);
        edTimeCancelled->setText(TimeNow());
        return;
    }
    Guarded([this] { Job().SetZones(edZones->text().toInt()); });
    AreasChanged();
    edTimeIn->setText(TimeNow());
    edTimeCancelled->clear();
}

void TCallLoggingFrame::LocalOnlyClick()
{
    if (Idle())
        Guarded([this] { FillAreaLists(); });
}

void TCallLoggingFrame::RunPendingExits()
{
    // Dispatches the queued meta-calls already posted to this frame, so exit handlers waiting in
    // the event queue run now, before the current step goes on.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TCallLoggingFrame::EditorExit(QWidget* sender)
{
    // The base handler runs first; then the sender picks this frame's own exit work, and any other
    // sender gets nothing further.
    TBaseFrame::EditorExit(sender);
    if (sender == edCustomer)
        SearchForCustomer(sender);
    else if (sender == edCustomerRef1)
        ReferenceExit();
    else if (sender == edOriginAddress)
        AddressExit(*edOriginAddress, *edOriginArea, Job().NewOriginAddress);
    else if (sender == edDestinationAddress)
        AddressExit(*edDestinationAddress, *edDestinationArea, Job().NewDestinationAddress);
    else if (sender == edDestinationArea)
        DestinationAreaExit();
    else if (sender == edTimeFrame)
        TimeFrameExit();
}

// The typed name of another time frame counts as picking its entry.
void TCallLoggingFrame::TimeFrameExit()
{
    const QString text = edTimeFrame->currentText();
    // Qt::MatchFixedString is a case-insensitive whole-text match, so typing "same day" finds an
    // entry "Same Day". Empty text gives -1 and nothing happens.
    const int index = text.isEmpty() ? -1 : edTimeFrame->findText(text, Qt::MatchFixedString);
    // The frame is repriced only when the matched entry's key differs from the job's TimeFrameID.
    // Leaving the box on its current time frame does nothing.
    if (index >= 0 && TListField::At(*edTimeFrame, index).Key != Job().TimeFrameID)
        TimeFrameChange(index);
}

bool TCallLoggingFrame::KnownAddress(const QComboBox& address, QComboBox& area)
{
    return LookupAddressArea(address.currentText(), area);
}

bool TCallLoggingFrame::LookupAddressArea(const QString& address, QComboBox& area)
{
    // The shared tbGeneric query is closed before use and again afterwards, so it is left closed
    // for its other users.
    TDBQuery& generic = Shell().Data().tbGeneric;
    QString found;
    try {
        generic.Close();
        generic.SetSql(
            {u"select area from customeraddress where customerid=%1 and address=%2"_s.arg(
                QuotedSql(Job().Customer->ID), QuotedSql(address))});
        generic.Open();
        if (!generic.IsEmpty())
            found = generic.FieldByName(u"area"_s).AsString();
        generic.Close();
    } catch (const std::exception&) {
        return false;
    }
    // A found area in the list is selected. Otherwise the index is cleared and the text is written
    // in as typed. For example, an area missing from the list still shows and returns true; no row
    // for the address leaves the box empty and returns false.
    const int index = found.isEmpty() ? -1 : area.findText(found, Qt::MatchFixedString);
    area.setCurrentIndex(index);
    if (index < 0)
        area.setEditText(found);
    return !area.currentText().isEmpty();
}

void TCallLoggingFrame::DestinationAreaExit()
{
    if (!Idle())
        return;
    MarkModified();
    AreasChanged();
    RefreshNoteSize();
}

void TCallLoggingFrame::EditReferencesClick()
{
    TMainData& data = Shell().Data();
    // The editor receives the references shown now and the customer's ID. After it closes, the
    // reference list is refilled from tbCustomerReference, so edits made in the editor appear.
    TItemEditForm editor(data.tbGeneric, Prompts(), this);
    QStringList references;
    for (int i = 0; i < edCustomerRef1->count(); ++i)
        references << edCustomerRef1->itemText(i);
    editor.SetItems(references);
    editor.SetPersonID(Job().Customer->ID);
    editor.SetListType(ltReference);
    Prompts().ShowModal(editor);
    Guarded([&] { FillList(data.tbCustomerReference, *edCustomerRef1, {}, u"Reference"_s); });
}

void TCallLoggingFrame::EditAddressesClick()
{
    TMainData& data = Shell().Data();
    // Everything, the modal editor included, runs inside Guarded.
    Guarded([&] {
        QStandardItemModel addresses;
        FillList(data.tbCustomerAddress, addresses, u"Area"_s, u"Address"_s);
        QStringList texts;
        for (int row = 0; row < addresses.rowCount(); ++row)
            texts << addresses.item(row)->text();
        TItemEditForm editor(data.tbGeneric, Prompts(), this);
        editor.SetItems(texts);
        editor.SetPersonID(Job().Customer->ID);
        editor.SetListType(ltAddress);
        Prompts().ShowModal(editor);
        // tbCustomerAddress is reopened so it reads the saved edits before RefreshAddressLists
        // rebuilds the address boxes.
        data.tbCustomerAddress.Close();
        data.tbCustomerAddress.Open();
        RefreshAddressLists();
    });
}
