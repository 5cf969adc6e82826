// The controls of the call logging screen and how they are laid out and bound.
#include "client/calllogging/CallLoggingFrame.h"

#include "client/calllogging/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace FormControls;

namespace {

// Money box: two decimals, range 0 to 99,999.99, and no up/down arrows.
QDoubleSpinBox* Currency(QWidget* parent, const QString& name)
{
    auto* box = Named(new QDoubleSpinBox(parent), name);
    box->setDecimals(2);
    box->setRange(0, 99999.99);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

// The small "..." button beside a list. It gets an object name and a tooltip.
QToolButton* EditButton(QWidget* parent, const QString& name, const QString& hint)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(u"..."_s);
    button->setToolTip(hint);
    return button;
}

// A red "TEST ENVIRONMENT" label that starts hidden.
QLabel* TestLabel(QWidget* parent, const QString& name)
{
    auto* label = Named(new QLabel(u"TEST ENVIRONMENT"_s, parent), name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    label->hide();
    return label;
}

} // namespace

// The order matters: BuildControls creates the widgets that both Connect methods dereference.
TCallLoggingFrame::TCallLoggingFrame(IMainShell& shell, QWidget* parent)
    : TBookingFrame(shell, parent)
{
    BuildControls();
    ConnectHandlers();
    ConnectChargeHandlers();
}

TCallLoggingFrame::~TCallLoggingFrame() = default;

void TCallLoggingFrame::BuildControls()
{
    // The frame is laid out as three bands. The top row holds reference, driver and timing. The
    // middle row holds the job details plus a side column with orientation, status and the second
    // test label. The bottom row holds zones, flags, extra charges and invoice.
    auto* top = new QHBoxLayout;
    top->addWidget(BuildJobReference());
    top->addWidget(BuildDriver());
    top->addWidget(BuildJobTiming());
    auto* side = new QVBoxLayout;
    side->addWidget(BuildOrientation());
    side->addWidget(BuildJobStatus());
    lblTest2 = TestLabel(this, u"lblTest2"_s);
    side->addWidget(lblTest2);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    // The details band gets stretch 1, so it takes the spare width beside the side column.
    middle->addWidget(BuildJobDetails(), 1);
    middle->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BuildZoneDetails());
    bottom->addWidget(BuildFlags());
    bottom->addWidget(BuildExtraCharges());
    bottom->addWidget(BuildInvoiceDetails());
    auto* bands = new QVBoxLayout(this);
    bands->addLayout(top);
    // The middle band takes any spare height; the top and bottom bands keep their natural size.
    bands->addLayout(middle, 1);
    bands->addLayout(bottom);
    // Set last, because every widget in the chain must exist first.
    SetJobDetailsTabOrder();
}

QGroupBox* TCallLoggingFrame::BuildJobReference()
{
    pnlJobReference = Band(this, u"pnlJobReference"_s, u"Job Reference"_s);
    auto* grid = new QGridLayout(pnlJobReference);
    edDateIn = Named(new QDateTimeEdit(pnlJobReference), u"edDateIn"_s);
    edDateIn->setDisplayFormat(u"dd/MM/yyyy"_s);
    // The lowest date is day 0: no date, shown empty.
    edDateIn->setMinimumDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    edDateIn->setSpecialValueText(u" "_s);
    edDateIn->setReadOnly(true);
    edJobRef = LineEdit(pnlJobReference, u"edJobRef"_s, true);
    edFullJobRef = LineEdit(pnlJobReference, u"edFullJobRef"_s, true);
    AddRow(*grid, u"Date In"_s, edDateIn);
    AddRow(*grid, u"Job Ref"_s, edJobRef);
    AddRow(*grid, u"Full Job Ref"_s, edFullJobRef);
    lblTest1 = TestLabel(pnlJobReference, u"lblTest1"_s);
    // The test label takes a new row spanning both columns under the three fields.
    grid->addWidget(lblTest1, grid->rowCount(), 0, 1, 2);
    return pnlJobReference;
}

QGroupBox* TCallLoggingFrame::BuildDriver()
{
    pnlDriver = Band(this, u"pnlDriver"_s, u"Driver Details"_s);
    auto* grid = new QGridLayout(pnlDriver);
    edDriver = LineEdit(pnlDriver, u"edDriver"_s, true);
    edRedemption = Currency(pnlDriver, u"edRedemption"_s);
    edDriverInvoice = LineEdit(pnlDriver, u"edDriverInvoice"_s, true);
    AddRow(*grid, u"Driver"_s, edDriver);
    AddRow(*grid, u"Redemption"_s, edRedemption);
    AddRow(*grid, u"Driver Invoice"_s, edDriverInvoice);
    return pnlDriver;
}

QGroupBox* TCallLoggingFrame::BuildJobTiming()
{
    pnlJobTiming = Band(this, u"pnlJobTiming"_s, u"Job Timing"_s);
    auto* grid = new QGridLayout(pnlJobTiming);
    // The table fills the five member pointers in turn. Each object name is "ed" plus the caption
    // without spaces; for example, "Time Acknowledged" becomes "edTimeAcknowledged".
    const std::pair<QLineEdit**, const char16_t*> times[] = {
        {&edTimeIn, u"Time In"},
        {&edTimeOut, u"Time Out"},
        {&edTimeAcknowledged, u"Time Acknowledged"},
        {&edTimeDelivered, u"Time Delivered"},
        {&edTimeCancelled, u"Time Cancelled"}};
    for (const auto& [edit, label] : times) {
        const QString caption = QString::fromUtf16(label);
        *edit = LineEdit(pnlJobTiming, u"ed"_s + QString(caption).remove(u' '), true);
        AddRow(*grid, caption, *edit);
    }
    return pnlJobTiming;
}

QGroupBox* TCallLoggingFrame::BuildJobDetails()
{
    pnlJobDetails = Band(this, u"pnlJobDetails"_s, u"Job Details"_s);
    QWidget* band = pnlJobDetails;
    auto* grid = new QGridLayout(band);
    BuildCustomerBox(band);
    edCustomerRef1 = ComboBox(band, u"edCustomerRef1"_s);
    btnEditReference = EditButton(band, u"btnEditReference"_s, u"Edit Customer References"_s);
    edOriginAddress = ComboBox(band, u"edOriginAddress"_s);
    edOriginArea = ComboBox(band, u"edOriginArea"_s);
    btnEditAddress1 = EditButton(band, u"btnEditAddress1"_s, u"Edit Addresses"_s);
    edDestinationAddress = ComboBox(band, u"edDestinationAddress"_s);
    edDestinationArea = ComboBox(band, u"edDestinationArea"_s);
    btnEditAddress2 = EditButton(band, u"btnEditAddress2"_s, u"Edit Addresses"_s);
    edLocalOnly = Named(new QCheckBox(u"Local Only"_s, band), u"edLocalOnly"_s);
    // Click focus only: Tab passes over the checkbox.
    edLocalOnly->setFocusPolicy(Qt::ClickFocus);
    edTimeFrame = ComboBox(band, u"edTimeFrame"_s);
    edCustomerRef2 = LineEdit(band, u"edCustomerRef2"_s);
    edContact = LineEdit(band, u"edContact"_s);
    edNotes = Named(new QPlainTextEdit(band), u"edNotes"_s);
    // Tab moves to the next box instead of typing a tab into the notes.
    edNotes->setTabChangesFocus(true);
    // The starting "(160)" matches NoteLimit until RefreshNoteSize replaces it.
    lblNoteSize = Named(new QLabel(u"(160)"_s, band), u"lblNoteSize"_s);
    edSignedFor = LineEdit(band, u"edSignedFor"_s);
    // Like Local Only, this box is reached by clicking, not by Tab.
    edSignedFor->setFocusPolicy(Qt::ClickFocus);

    AddRow(*grid, u"Customer"_s, edCustomer, 3);
    AddRow(*grid, u"Customer Ref 1"_s, edCustomerRef1, 3);
    // rowCount() - 1 is the row AddRow has just added, so the button sits beside the reference in
    // column 4.
    grid->addWidget(btnEditReference, grid->rowCount() - 1, 4);
    // A heading row: "Street Address" over column 1 and "Area" over column 2, on the same new row.
    grid->addWidget(new QLabel(u"Street Address"_s, band), grid->rowCount(), 1);
    grid->addWidget(new QLabel(u"Area"_s, band), grid->rowCount() - 1, 2);
    const std::tuple<const char16_t*, QComboBox*, QComboBox*, QToolButton*> ends[] = {
        {u"Origin", edOriginAddress, edOriginArea, btnEditAddress1},
        {u"Destination", edDestinationAddress, edDestinationArea, btnEditAddress2}};
    // Each end gets its own row: the address from AddRow, its area in column 2 and its edit button
    // in column 4.
    for (const auto& [label, address, area, button] : ends) {
        AddRow(*grid, QString::fromUtf16(label), address);
        grid->addWidget(area, grid->rowCount() - 1, 2);
        grid->addWidget(button, grid->rowCount() - 1, 4);
    }
    // Local Only goes on its own row under the area column.
    grid->addWidget(edLocalOnly, grid->rowCount(), 2);
    AddRow(*grid, u"Time Frame"_s, edTimeFrame);
    AddRow(*grid, u"Cust Order No."_s, edCustomerRef2);
    AddRow(*grid, u"Contact"_s, edContact);
    AddRow(*grid, u"Notes"_s, edNotes, 3);
    // lblNoteSize sits top-aligned in column 4 of the notes row, because the notes box is taller
    // than one line.
    grid->addWidget(lblNoteSize, grid->rowCount() - 1, 4, Qt::AlignTop);
    AddRow(*grid, u"Signed For"_s, edSignedFor);
    // Spare width is shared 2:1 between the address column and the area column.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    return pnlJobDetails;
}

QGroupBox* TCallLoggingFrame::BuildJobStatus()
{
    grpJobStatus = Band(this, u"grpJobStatus"_s, u"Job Status"_s);
    auto* column = new QVBoxLayout(grpJobStatus);
    const std::tuple<QRadioButton**, const char16_t*, const char16_t*> radios[] = {
        {&edReady, u"edReady", u"Ready"},
        {&edAck, u"edAck", u"Ack."},
        {&edDelivered, u"edDelivered", u"Delivered"}};
    for (const auto& [radio, name, caption] : radios) {
        *radio = Named(new QRadioButton(QString::fromUtf16(caption), grpJobStatus),
                       QString::fromUtf16(name));
        (*radio)->setFocusPolicy(Qt::NoFocus);
        column->addWidget(*radio);
    }
    return grpJobStatus;
}

QGroupBox* TCallLoggingFrame::BuildZoneDetails()
{
    pnlZoneDetails = Band(this, u"pnlZoneDetails"_s, u"Zone Details"_s);
    auto* grid = new QGridLayout(pnlZoneDetails);
    edZones = LineEdit(pnlZoneDetails, u"edZones"_s, true);
    edCharge = Currency(pnlZoneDetails, u"edCharge"_s);
    AddRow(*grid, u"Zones"_s, edZones);
    AddRow(*grid, u"Charge"_s, edCharge);
    return pnlZoneDetails;
}

QGroupBox* TCallLoggingFrame::BuildFlags()
{
    pnlFlags = Band(this, u"pnlFlags"_s, u"Flags"_s);
    auto* column = new QVBoxLayout(pnlFlags);
    const std::tuple<QCheckBox**, const char16_t*, const char16_t*> checks[] = {
        {&edCallOut, u"edCallOut", u"Call Out"},
        {&edVanHire, u"edVanHire", u"Van Hire"},
        {&edCancelled, u"edCancelled", u"Cancelled"}};
    for (const auto& [check, name, caption] : checks) {
        *check =
            Named(new QCheckBox(QString::fromUtf16(caption), pnlFlags), QString::fromUtf16(name));
        column->addWidget(*check);
    }
    return pnlFlags;
}

QGroupBox* TCallLoggingFrame::BuildExtraCharges()
{
    pnlExtraCharges = Band(this, u"pnlExtraCharges"_s, u"Extra Charges"_s);
    auto* grid = new QGridLayout(pnlExtraCharges);
    edCallOutCharge = Currency(pnlExtraCharges, u"edCallOutCharge"_s);
    // Both start disabled. ShowCallOutCharge and ShowVanHireCharge enable them only for a flagged
    // job with an editable charge.
    edCallOutCharge->setEnabled(false);
    edVanHireCharge = Currency(pnlExtraCharges, u"edVanHireCharge"_s);
    edVanHireCharge->setEnabled(false);
    edWeight = LineEdit(pnlExtraCharges, u"edWeight"_s);
    edWeightCharge = Currency(pnlExtraCharges, u"edWeightCharge"_s);
    edTotalCost = Currency(pnlExtraCharges, u"edTotalCost"_s);
    // Read only: UpdateTotalCost fills it.
    edTotalCost->setReadOnly(true);
    AddRow(*grid, u"Call Out Charge"_s, edCallOutCharge);
    AddRow(*grid, u"Van Hire Charge"_s, edVanHireCharge);
    AddRow(*grid, u"Weight (kilos)"_s, edWeight);
    AddRow(*grid, u"Weight Charge"_s, edWeightCharge);
    AddRow(*grid, u"Total Cost"_s, edTotalCost);
    return pnlExtraCharges;
}

QGroupBox* TCallLoggingFrame::BuildInvoiceDetails()
{
    pnlInvoiceDetails = Band(this, u"pnlInvoiceDetails"_s, u"Invoice Details"_s);
    auto* grid = new QGridLayout(pnlInvoiceDetails);
    edCustomerInvoice = LineEdit(pnlInvoiceDetails, u"edCustomerInvoice"_s, true);
    AddRow(*grid, u"Customer Invoice"_s, edCustomerInvoice);
    return pnlInvoiceDetails;
}

void TCallLoggingFrame::SetJobDetailsTabOrder()
{
    const QList<QWidget*> order = {
        edCustomer,        edCustomerRef1, edOriginAddress, edOriginArea, edDestinationAddress,
        edDestinationArea, edTimeFrame,    edCustomerRef2,  edContact,    edNotes};
    // Each setTabOrder call links one neighbouring pair. The ten widgets take nine calls, starting
    // from index 1.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}
