// The controls of the regular jobs screen and how they are laid out and bound.
#include "client/calllogging/RegularsFrame.h"

#include "client/calllogging/FormControls.h"
#include "client/data/MainData.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace FormControls;

namespace {

// A drop-down whose text is always one of its entries.
QComboBox* FixedList(QWidget* parent, const QString& name)
{
    // The box is left non-editable, so its text can only be one of its entries.
    auto* combo = Named(new QComboBox(parent), name);
    combo->setMinimumContentsLength(12);
    return combo;
}

// Shown columns in order, then the hidden ones.
const QList<TDBGridColumn>& GridColumns()
{
    // Order matters here: the first ten columns, from RegularID to TimeIn, are shown, and the last
    // five are hidden. TimeIn is shown in HH:mm form.
    static const QList<TDBGridColumn> columns = {
        {u"RegularID"_s, u"Job ID"_s},
        {u"CustomerID"_s, u"Cust ID"_s},
        {u"CustomerRef"_s, u"Cust Ref"_s},
        {u"OriginAddress"_s, u"From Address"_s},
        {u"OriginArea"_s, u"From Area"_s},
        {u"CustomerContact"_s, u"Origin Contact"_s},
        {u"DestinationAddress"_s, u"Address To"_s},
        {u"DestinationArea"_s, u"Area To"_s},
        {u"DestinationContact"_s, u"Dest. Contact"_s},
        {u"TimeIn"_s, u"TimeIn"_s, u"HH:mm"_s},
        {u"OriginContact"_s, u"Customer Contact"_s},
        {u"Orientation"_s, u"Orientation"_s},
        {u"TimeFrameID"_s, u"TimeFrameID"_s},
        {u"DriverID"_s, u"DriverID"_s},
        {u"DateLastDispatched"_s, u"DateLastDispatched"_s}};
    return columns;
}

// Only the leading columns up to this count start out shown; BuildGrid hides columns 10 to 14.
constexpr int ShownColumns = 10;

// The column-header menu: every column by its caption, ticked when shown.
void AddHeaderMenu(TDBGridView& view)
{
    QHeaderView* header = view.horizontalHeader();
    // With a custom context menu policy, a right-click on the header emits
    // customContextMenuRequested and not Qt's default menu.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        header, &QHeaderView::customContextMenuRequested, &view, [&view, header](const QPoint& at) {
            // The menu is built afresh on each request and lives on the stack, so its actions go
            // away once exec returns.
            QMenu menu(&view);
            for (int column = 0; column < header->count(); ++column) {
                QAction* shown =
                    menu.addAction(view.model()->headerData(column, Qt::Horizontal).toString());
                shown->setCheckable(true);
                // Each column is ticked when it is visible, and toggling its entry hides or shows
                // it, so a hidden column can be brought back from the menu.
                shown->setChecked(!view.isColumnHidden(column));
                QObject::connect(shown, &QAction::toggled, &view,
                                 [&view, column](bool on) { view.setColumnHidden(column, !on); });
            }
            // The click position is in header coordinates and has to be mapped to global
            // coordinates for exec.
            menu.exec(header->mapToGlobal(at));
        });
}

} // namespace

TRegularsFrame::TRegularsFrame(IMainShell& shell, QWidget* parent)
    : TBookingFrame(shell, parent)
{
    // The controls are built before the handlers are connected, because connect needs the widget
    // pointers to exist.
    BuildControls();
    ConnectHandlers();
}

TRegularsFrame::~TRegularsFrame() = default;

void TRegularsFrame::BuildControls()
{
    // The side column holds the job reference band and the base frame's orientation band, with a
    // stretch pushing both to the top.
    auto* side = new QVBoxLayout;
    side->addWidget(BuildJobReference());
    side->addWidget(BuildOrientation());
    side->addStretch();
    auto* form = new QHBoxLayout;
    // The details band takes the spare width beside the side column, and the grid below takes the
    // spare height.
    form->addWidget(BuildJobDetails(), 1);
    form->addLayout(side);
    auto* bands = new QVBoxLayout(this);
    bands->addLayout(form);
    bands->addWidget(BuildGrid(), 1);
    SetTabOrder();
}

QGroupBox* TRegularsFrame::BuildJobDetails()
{
    pnlJobDetails = Band(this, u"pnlJobDetails"_s, u"Job Details"_s);
    QWidget* band = pnlJobDetails;
    auto* grid = new QGridLayout(band);
    // edCustomer, which the grid places in its first row, is created by BuildCustomerBox.
    BuildCustomerBox(band);
    edCustomerRef1 = ComboBox(band, u"edCustomerRef1"_s);
    edOrigContact = LineEdit(band, u"edOrigContact"_s);
    edOriginAddress = ComboBox(band, u"edOriginAddress"_s);
    edOriginArea = FixedList(band, u"edOriginArea"_s);
    edDestinationAddress = ComboBox(band, u"edDestinationAddress"_s);
    edDestinationArea = FixedList(band, u"edDestinationArea"_s);
    edDestContact = LineEdit(band, u"edDestContact"_s);
    edNotes = Named(new QPlainTextEdit(band), u"edNotes"_s);
    // Tab moves the focus out of the notes instead of inserting a tab character.
    edNotes->setTabChangesFocus(true);

    AddRow(*grid, u"Customer"_s, edCustomer, 2);
    AddRow(*grid, u"Customer Ref 1"_s, edCustomerRef1, 2);
    AddRow(*grid, u"Origin Contact"_s, edOrigContact);
    // This heading row goes at the next free row; the Area heading then uses rowCount() - 1
    // because adding the first heading has already grown the grid.
    grid->addWidget(new QLabel(u"Street Address"_s, band), grid->rowCount(), 1);
    grid->addWidget(new QLabel(u"Area"_s, band), grid->rowCount() - 1, 2);
    AddRow(*grid, u"Origin"_s, edOriginAddress);
    // The origin and destination rows keep span 1, which leaves column 2 free for the area box
    // beside each address.
    grid->addWidget(edOriginArea, grid->rowCount() - 1, 2);
    AddRow(*grid, u"Destination"_s, edDestinationAddress);
    grid->addWidget(edDestinationArea, grid->rowCount() - 1, 2);
    AddRow(*grid, u"Dest. Contact"_s, edDestContact);
    AddRow(*grid, u"Notes"_s, edNotes, 2);
    // Columns 1 and 2 share spare width in the ratio 2:1, so the addresses grow faster than the
    // areas.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    return pnlJobDetails;
}

QGroupBox* TRegularsFrame::BuildJobReference()
{
    pnlJobReference = Band(this, u"pnlJobReference"_s, u"Job Reference"_s);
    auto* grid = new QGridLayout(pnlJobReference);
    edTimeIn = Named(new QTimeEdit(pnlJobReference), u"edTimeIn"_s);
    edTimeIn->setDisplayFormat(u"HH:mm"_s);
    edTimeFrame = FixedList(pnlJobReference, u"edTimeFrame"_s);
    // The zones box is read-only, so ZonesText reads only what the screen itself has written.
    edZones = LineEdit(pnlJobReference, u"edZones"_s, true);
    AddRow(*grid, u"Time In"_s, edTimeIn);
    AddRow(*grid, u"Time Frame"_s, edTimeFrame);
    AddRow(*grid, u"Zones"_s, edZones);
    return pnlJobReference;
}

TDBGrid* TRegularsFrame::BuildGrid()
{
    grdRegulars = Named(new TDBGrid(Shell().Data().tbRegulars, Prompts(), this), u"grdRegulars"_s);
    grdRegulars->Model->SetColumns(GridColumns());
    // The grid is read-only; regulars are changed only through the form above it.
    grdRegulars->Model->SetReadOnly(true);
    // tvRegulars is the grid's own view, named here, not a new widget.
    tvRegulars = Named(grdRegulars->View, u"tvRegulars"_s);
    for (int column = ShownColumns; column < GridColumns().size(); ++column)
        tvRegulars->setColumnHidden(column, true);
    // A click selects a whole row, and a double-click on any cell loads that regular.
    tvRegulars->setSelectionBehavior(QAbstractItemView::SelectRows);
    AddHeaderMenu(*tvRegulars);
    return grdRegulars;
}

void TRegularsFrame::SetTabOrder()
{
    const QList<QWidget*> order = {edCustomer,        edCustomerRef1, edOrigContact,
                                   edOriginAddress,   edOriginArea,   edDestinationAddress,
                                   edDestinationArea, edDestContact,  edNotes};
    // Links each widget to the next one in the list; nine widgets give eight links, from
    // edCustomer to edNotes.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void TRegularsFrame::ConnectHandlers()
{
    connect(actFindCustomer, &QAction::triggered, this,
            [this] { edCustomerPropertiesButtonClick(); });
    connect(edCustomer, &QLineEdit::textChanged, this, [this] { edCustomerChange(); });
    // A change in either area box runs the same handler, and that handler acts only once both
    // areas are chosen.
    for (QComboBox* area : {edOriginArea, edDestinationArea})
        connect(area, &QComboBox::currentIndexChanged, this, [this] { edOriginAreaChange(); });
    connect(edTimeFrame, &QComboBox::currentIndexChanged, this,
            [this](int index) { edTimeFramePropertiesChange(index); });
    // clicked fires only on a user's click and not on setChecked, so the check that NewEntry sets
    // does not call SetOrientation.
    for (QRadioButton* radio : {edFrom, edTo, edNeither})
        connect(radio, &QRadioButton::clicked, this, [this, radio] { SetOrientation(radio); });
    // The other boxes count as changed by the user's edits only.
    for (QComboBox* box : {edCustomerRef1, edOriginAddress, edDestinationAddress})
        connect(box, &QComboBox::currentTextChanged, this, [this] { MarkModified(); });
    for (QLineEdit* box : {edOrigContact, edDestContact})
        connect(box, &QLineEdit::textChanged, this, [this] { MarkModified(); });
    connect(edNotes, &QPlainTextEdit::textChanged, this, [this] { MarkModified(); });
    connect(edTimeIn, &QTimeEdit::timeChanged, this, [this] { MarkModified(); });
    connect(tvRegulars, &QAbstractItemView::doubleClicked, this,
            [this] { RegularsGridDblClick(); });
}
