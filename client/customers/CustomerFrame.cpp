/*
 * Customer maintenance screen: a find bar, tabbed details, invoices and security pages, and a rate
 * band on the left, with three customer exception grids on the right of a splitter. Initialise
 * creates the TCustomer record that the base frame loads and saves, fills the area and time-frame
 * lists and hooks row rules onto the shared exception queries in TMainData. ShowEntry loads a
 * customer by key and reopens the exception and invoice queries for its CustomerID, and SaveEntry
 * posts pending grid rows before the base save. The rate buttons export, import or raise the
 * stored exceptions through CustomerRates.
 */
#include "client/customers/CustomerFrame.h"

#include "client/customers/CustomerUserForm.h"
#include "client/data/MainData.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/ListField.h"
#include "client/framework/ListFunctions.h"
#include "client/framework/Settings.h"
#include "client/invoicing/CustomerInvoiceReport.h"
#include "client/people/Customer.h"
#include "client/report/ReportOutputWindows.h"
#include "client/search/QuickSearch.h"
#include "client/security/PermissionObjects.h"
#include "client/security/Permissions.h"
#include "client/security/Security.h"
#include "client/ui/prompts/Named.h"
#include "client/ui/prompts/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The form row gives the new edit its parent, so the caller only keeps the pointer.
QLineEdit* AddEdit(QFormLayout& form, const QString& label, const QString& name)
{
    auto* edit = Named(new QLineEdit, name);
    form.addRow(label, edit);
    return edit;
}

// A fixed list of the areas.
QComboBox* AreaList(const QString& name)
{
    auto* list = Named(new QComboBox, name);
    // Keeps the box wide enough for about 12 characters even while it is still empty, before
    // Initialise fills it.
    list->setMinimumContentsLength(12);
    return list;
}

QDoubleSpinBox* Currency(const QString& name)
{
    auto* box = Named(new QDoubleSpinBox, name);
    box->setPrefix(u"$"_s);
    box->setDecimals(2);
    // There are no step arrows, so amounts are typed in; negative amounts are allowed down to
    // -99999.99.
    box->setRange(-99999.99, 99999.99);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setGroupSeparatorShown(true);
    return box;
}

QGroupBox* Band(const QString& title, const QString& name)
{
    return Named(new QGroupBox(title), name);
}

TDBGrid* ExceptionGrid(TDBQuery& list, TPrompts& prompts, const QString& title, const QString& name,
                       const QList<TDBGridColumn>& columns)
{
    auto* grid = Named(new TDBGrid(list, prompts), name);
    grid->SetBandTitle(title);
    grid->Model->SetColumns(columns);
    // The view is named from the grid by putting "tv" in place of the first three characters:
    // "grdZone" gives "tvZone".
    grid->View->setObjectName(u"tv"_s + name.mid(3));
    return grid;
}

} // namespace

// Shown by the security page and the rate buttons when no stored customer is on screen.
QString TCustomerFrame::SelectCustomerFirstMessage()
{
    return u"Please select a customer first"_s;
}

TCustomerFrame::TCustomerFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
{
    // The tab widget sits inside the Customer Details band, which the left column stretches.
    auto* details = Band(u"Customer Details"_s, u"pnlCustomerDetails"_s);
    PageControl1 = Named(new QTabWidget(details), u"PageControl1"_s);
    tsCustomerDetails = BuildDetailsPage();
    tsInvoices = BuildInvoicesPage();
    tsSecurity = BuildSecurityPage();
    PageControl1->addTab(tsCustomerDetails, u"Customer Details"_s);
    PageControl1->addTab(tsInvoices, u"Invoices"_s);
    PageControl1->addTab(tsSecurity, u"Security"_s);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->addWidget(PageControl1);

    auto* left = new QWidget;
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(BuildFindBar());
    // Stretch 1 gives the tabbed details all spare height; the find bar and the rate band keep
    // their natural height.
    column->addWidget(details, 1);
    column->addWidget(BuildRateDetails());

    sptException = Named(new QSplitter(Qt::Horizontal, this), u"sptException"_s);
    sptException->addWidget(left);
    sptException->addWidget(BuildExceptions());
    // Equal stretch factors share extra width evenly between the customer column and the
    // exceptions.
    sptException->setStretchFactor(0, 1);
    sptException->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sptException);
}

TCustomerFrame::~TCustomerFrame() = default;

QWidget* TCustomerFrame::BuildFindBar()
{
    auto* bar = Band(u"Find Customer"_s, u"pnlFindCustomer"_s);
    auto* form = new QFormLayout(bar);
    edCustomer = AddEdit(*form, u"Customer"_s, u"edCustomer"_s);
    // The trailing icon in the customer edit runs the same search that leaving the edit runs.
    QAction* find = edCustomer->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
    find->setObjectName(u"actFindCustomer"_s);
    find->setToolTip(u"Find Customer"_s);
    connect(find, &QAction::triggered, this, &TCustomerFrame::edCustomerPropertiesButtonClick);
    return bar;
}

QWidget* TCustomerFrame::BuildDetailsPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    edCustomerID = AddEdit(*form, u"Customer ID"_s, u"edCustomerID"_s);
    edCustomerID->setMaxLength(10);
    edCustomerName = AddEdit(*form, u"Customer Name"_s, u"edCustomerName"_s);
    edLinkName = AddEdit(*form, u"Link Name"_s, u"edLinkName"_s);
    edContactName = AddEdit(*form, u"Contact Name"_s, u"edContactName"_s);
    edContactTitle = AddEdit(*form, u"Contact Title"_s, u"edContactTitle"_s);
    edPhone = AddEdit(*form, u"Phone"_s, u"edPhone"_s);
    edFax = AddEdit(*form, u"Fax"_s, u"edFax"_s);
    edEmail = AddEdit(*form, u"Email"_s, u"edEmail"_s);
    edStreetAddress1 = AddEdit(*form, u"Street Address 1"_s, u"edStreetAddress1"_s);
    edStreetAddress2 = AddEdit(*form, u"Street Address 2"_s, u"edStreetAddress2"_s);
    // Initialise fills this list and copies it into the bill list, so both offer the same areas.
    edStreetArea = AreaList(u"edStreetArea"_s);
    form->addRow(u"Street Area"_s, edStreetArea);
    edBillAddress1 = AddEdit(*form, u"Bill Address 1"_s, u"edBillAddress1"_s);
    edBillAddress2 = AddEdit(*form, u"Bill Address 2"_s, u"edBillAddress2"_s);
    edBillArea = AreaList(u"edBillArea"_s);
    form->addRow(u"Bill Area"_s, edBillArea);
    edActive = Named(new QCheckBox(u"Active"_s), u"edActive"_s);
    form->addRow(edActive);
    // Picking an area replaces one the lists do not hold.
    connect(edStreetArea, &QComboBox::activated, this, [this] { FUnlistedStreetArea.clear(); });
    connect(edBillArea, &QComboBox::activated, this, [this] { FUnlistedBillArea.clear(); });
    return page;
}

QWidget* TCustomerFrame::BuildInvoicesPage()
{
    auto* page = new QWidget;
    grdInvoice =
        Named(new TDBGrid(Shell().Data().tbCustomerInvoice, Prompts(), page), u"grdInvoice"_s);
    grdInvoice->Model->SetColumns({{u"CustomerInvoice"_s, u"Invoice No"_s},
                                   {u"FromDate"_s, u"From Date"_s},
                                   {u"ToDate"_s, u"To Date"_s},
                                   {u"InvoiceDate"_s, u"Invoice Date"_s}});
    // Invoices are browsed only; a double-click previews one rather than editing it.
    grdInvoice->Model->SetReadOnly(true);
    tvInvoice = Named(grdInvoice->View, u"tvInvoice"_s);
    tvInvoice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvInvoice->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(tvInvoice, &QAbstractItemView::doubleClicked, this,
            &TCustomerFrame::grdInvoiceDblClick);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grdInvoice);
    return page;
}

QWidget* TCustomerFrame::BuildSecurityPage()
{
    auto* page = new QWidget;
    // Sorted, so the groups show alphabetically in whatever order FillCustomerGroups gives them.
    UserList = Named(new QListWidget(page), u"UserList"_s);
    UserList->setSortingEnabled(true);
    AddUserBtn = Named(new QPushButton(u"Edit Users"_s, page), u"AddUserBtn"_s);
    // Initialise binds no change signal to this box, yet ShowCustomer and ReadCustomer still show
    // and store its value with the customer.
    edReferenceLocked = Named(new QCheckBox(u"Reference Locked"_s, page), u"edReferenceLocked"_s);
    connect(AddUserBtn, &QPushButton::clicked, this, &TCustomerFrame::AddUserBtnClick);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(u"Users that can log jobs for this customer"_s, page));
    layout->addWidget(UserList, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(AddUserBtn);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(edReferenceLocked);
    return page;
}

QWidget* TCustomerFrame::BuildRateDetails()
{
    auto* band = Band(u"Rate Details"_s, u"pnlRateDetails"_s);
    // Kept so that ApplyPermissions can make the whole band editable or not in one call.
    pnlRateDetails = band;
    auto* grid = new QGridLayout(band);
    edZoneRate = Currency(u"edZoneRate"_s);
    edZoneRedemption = Currency(u"edZoneRedemption"_s);
    // A member so that ApplyPermissions can hide it together with the redemption editor.
    lblZoneRedemption = Named(new QLabel(u"Zone Redemption"_s), u"lblZoneRedemption"_s);
    edWeightCharge = Currency(u"edWeightCharge"_s);
    // Plain text; TCustomer::WeightLimitText and WeightLimitOf convert it to and from the stored
    // limit.
    edWeightLimit = Named(new QLineEdit, u"edWeightLimit"_s);
    edWeightLimit->setMaximumWidth(80);
    grid->addWidget(new QLabel(u"Zone Rate"_s), 0, 0);
    grid->addWidget(edZoneRate, 0, 1);
    grid->addWidget(lblZoneRedemption, 0, 2);
    grid->addWidget(edZoneRedemption, 0, 3);
    grid->addWidget(new QLabel(u"Weight Charge"_s), 1, 0);
    grid->addWidget(edWeightCharge, 1, 1);
    grid->addWidget(new QLabel(u"per"_s), 1, 2, Qt::AlignRight);
    grid->addWidget(edWeightLimit, 1, 3);
    grid->addWidget(new QLabel(u"Kilos Overweight"_s), 1, 4);
    // Column 5 holds nothing and takes all extra width, which keeps the editors packed to the
    // left.
    grid->setColumnStretch(5, 1);
    return band;
}

QWidget* TCustomerFrame::BuildExceptions()
{
    TMainData& data = Shell().Data();
    pnlException = Named(new QSplitter(Qt::Vertical), u"pnlException"_s);
    // A cast back to the splitter created on the line above, so the grids and the tool row can be
    // added to it.
    auto* exceptions = static_cast<QSplitter*>(pnlException);
    // The cells of areas and time frames are picked from their lists; a time frame is chosen
    // by name and stored by its id (AttachRowRules).
    const TDBGridLookup areas{&data.tbArea, u"Area"_s, u"Zone"_s};
    const TDBGridLookup timeFrames{&data.tbTimeFrame, u"TimeFrame"_s, u"TimeFrameID"_s};
    // Builds a column flagged Money that sets only its field and caption.
    const auto money = [](const QString& field, const QString& caption) {
        return TDBGridColumn{.FieldName = field, .Caption = caption, .Money = true};
    };
    grdZone = ExceptionGrid(
        data.tbZoneException, Prompts(), u"Zone Exceptions"_s, u"grdZone"_s,
        {{.FieldName = u"OriginArea"_s, .Caption = u"Origin Area"_s, .Lookup = areas},
         {.FieldName = u"DestinationArea"_s, .Caption = u"Destination Area"_s, .Lookup = areas},
         {.FieldName = u"Zones"_s, .Caption = u"Zones"_s}});
    grdRate = ExceptionGrid(data.tbRateException, Prompts(), u"Rate Exceptions"_s, u"grdRate"_s,
                            {{.FieldName = u"Zones"_s, .Caption = u"Zones"_s},
                             money(u"RERate"_s, u"Rate"_s),
                             money(u"RERedemption"_s, u"Redemption"_s),
                             {.FieldName = u"REFlatRate"_s, .Caption = u"Flat Rate"_s}});
    grdTimeFrame = ExceptionGrid(
        data.tbTimeFrameException, Prompts(), u"Time Frame Exceptions"_s, u"grdTimeFrame"_s,
        {{.FieldName = u"TimeFrame"_s, .Caption = u"Time Frame"_s, .Lookup = timeFrames},
         money(u"TFRate"_s, u"Rate"_s),
         money(u"TFRedemption"_s, u"Redemption"_s),
         {.FieldName = u"TFFlatRate"_s, .Caption = u"Flat Rate"_s}});
    tvZone = grdZone->View;
    tvRate = grdRate->View;
    tvTimeFrame = grdTimeFrame->View;
    // ExceptionGrids gives zone, rate, then time frame, which is their order from top to bottom in
    // the splitter.
    for (TDBGrid* grid : ExceptionGrids())
        exceptions->addWidget(grid);
    auto* tools = new QWidget;
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    ExportRatesBtn = Named(new QPushButton(u"Export Rates..."_s), u"ExportRatesBtn"_s);
    ImportRatesBtn = Named(new QPushButton(u"Import Rates..."_s), u"ImportRatesBtn"_s);
    IncreaseRatesBtn = Named(new QPushButton(u"Increase Rates by %..."_s), u"IncreaseRatesBtn"_s);
    for (QPushButton* button : {ExportRatesBtn, ImportRatesBtn, IncreaseRatesBtn})
        row->addWidget(button);
    row->addStretch();
    exceptions->addWidget(tools);
    // The tool row cannot be collapsed by dragging the splitter, so the rate buttons stay within
    // reach.
    exceptions->setCollapsible(exceptions->indexOf(tools), false);
    connect(ExportRatesBtn, &QPushButton::clicked, this, &TCustomerFrame::ExportRatesClick);
    connect(ImportRatesBtn, &QPushButton::clicked, this, &TCustomerFrame::ImportRatesClick);
    connect(IncreaseRatesBtn, &QPushButton::clicked, this, &TCustomerFrame::IncreaseRatesClick);
    return pnlException;
}

QList<TDBGrid*> TCustomerFrame::ExceptionGrids() const
{
    // The one list used wherever the three grids are treated alike: in the layout, the permissions
    // and the posting on save.
    return {grdZone, grdRate, grdTimeFrame};
}

void TCustomerFrame::Initialise()
{
    TBaseFrame::Initialise();
    SetCaption(u"Customer"_s);
    IMainShell& shell = Shell();
    TMainData& data = shell.Data();
    // The frame owns the record through Record and keeps the typed Customer pointer for its own
    // calls. The customer calls back into this frame as its screen, its invoice viewer and its
    // user-list dialog.
    auto customer = std::make_unique<TCustomer>(RecordContext());
    customer->SetConnection(&data.DBConnection);
    customer->Screen = this;
    customer->InvoiceViewer = this;
    customer->UserList.Dialog = this;
    Customer = customer.get();
    Record = std::move(customer);
    FirstField = edCustomer;
    FReportOutput = std::make_unique<TReportOutput>(Prompts(), this);
    // The shared exception queries stay closed until ShowEntry reopens them filtered by a
    // customer's id.
    CloseExceptions();
    // Time frames are kept as items keyed by TimeFrameID. They turn names entered in the grid into
    // ids, and they supply the names that an import is checked against.
    FTimeFrames = std::make_unique<QStandardItemModel>();
    Guarded([&] {
        // Open, they also serve the exception grids' drop-downs.
        for (TDBQuery* list : {&data.tbArea, &data.tbTimeFrame})
            if (!list->Active())
                list->Open();
        FillList(data.tbArea, *edStreetArea, {}, u"Area"_s);
        // A copy, so both area lists hold the same entries in the same order.
        CopyList(*edStreetArea, *edBillArea);
        FillList(data.tbTimeFrame, *FTimeFrames, u"TimeFrameID"_s, u"TimeFrame"_s);
    });
    AttachRowRules();
    // The details and rates count as changes; the reference lock is its own business.
    for (QWidget* editor : QList<QWidget*>{edStreetArea, edBillArea, edActive, edZoneRate,
                                           edZoneRedemption, edWeightCharge})
        BindDataChanged(*editor);
    for (QLineEdit* edit : {edCustomerID, edCustomerName, edLinkName, edContactName, edContactTitle,
                            edPhone, edFax, edEmail, edStreetAddress1, edStreetAddress2,
                            edBillAddress1, edBillAddress2, edWeightLimit})
        BindDataChanged(*edit);
    // Whenever the frame is initialised it opens on the details tab.
    PageControl1->setCurrentWidget(tsCustomerDetails);
    ApplyPermissions();
    ApplyReadOnlyStyle();
}

// A row entered for the shown customer takes its id; a time frame chosen by name is stored by
// its id, and the list is read again so that the name shows in its place.
void TCustomerFrame::AttachRowRules()
{
    TMainData& data = Shell().Data();
    // Only an empty CustomerID is filled, so a row that already carries an id keeps it.
    const auto takeCustomer = [this](TDBQuery& row) {
        TDBField customerId = row.FieldByName(u"CustomerID"_s);
        if (customerId.AsString().isEmpty())
            customerId.SetAsString(Customer->CustomerID());
    };
    data.tbZoneException.BeforePost = takeCustomer;
    data.tbRateException.BeforePost = takeCustomer;
    data.tbTimeFrameException.BeforePost = [this, takeCustomer](TDBQuery& row) {
        takeCustomer(row);
        // The id is looked up from the shown name on every post; a name not found in FTimeFrames
        // stores an empty id.
        row.FieldByName(u"TimeFrameID"_s)
            .SetAsString(TimeFrameIdOf(row.FieldByName(u"TimeFrame"_s).AsString()));
    };
    // The reopen is queued, so it runs from the event loop after the post has returned rather than
    // closing the query while its post is still under way.
    data.tbTimeFrameException.AfterPost = [this](TDBQuery&) {
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { ReopenTimeFrameExceptions(); }); },
            Qt::QueuedConnection);
    };
}

QString TCustomerFrame::TimeFrameIdOf(const QString& name) const
{
    // Linear, case-insensitive search in which the first match wins: "rush" finds the item whose
    // text is "Rush".
    for (int row = 0; row < FTimeFrames->rowCount(); ++row) {
        if (FTimeFrames->item(row)->text().compare(name, Qt::CaseInsensitive) == 0)
            return TListField::At(*FTimeFrames, row).Key;
    }
    // Empty when no time frame has that name.
    return {};
}

void TCustomerFrame::ReopenTimeFrameExceptions()
{
    TDBQuery& list = Shell().Data().tbTimeFrameException;
    // Closing before the parameter is set lets the new CustomerID take effect when the query
    // opens.
    list.Close();
    list.ParamByName(u"CustomerID"_s).SetAsString(Customer->CustomerID());
    list.Open();
}

void TCustomerFrame::ReopenExceptions()
{
    TMainData& data = Shell().Data();
    for (TDBQuery* list : {&data.tbZoneException, &data.tbRateException}) {
        list->Close();
        list->ParamByName(u"CustomerID"_s).SetAsString(Customer->CustomerID());
        list->Open();
    }
    // The time-frame query goes through the same reopen that runs after each of its posts.
    ReopenTimeFrameExceptions();
}

void TCustomerFrame::CloseExceptions()
{
    TMainData& data = Shell().Data();
    for (TDBQuery* list :
         {&data.tbZoneException, &data.tbRateException, &data.tbTimeFrameException})
        list->Close();
}

void TCustomerFrame::ReopenInvoices()
{
    TDBQuery& invoices = Shell().Data().tbCustomerInvoice;
    invoices.Close();
    invoices.ParamByName(u"CustomerID"_s).SetAsString(Customer->CustomerID());
    invoices.Open();
}

void TCustomerFrame::ShowUserGroups()
{
    QStringList groups;
    // When the groups cannot be read, the list keeps what it showed.
    if (!Customer->UserList.FillCustomerGroups(groups))
        return;
    UserList->clear();
    UserList->addItems(groups);
}

void TCustomerFrame::ApplyPermissions()
{
    const TPermissions& rights = Shell().Security().Permissions();
    const auto may = [&rights](int object, TRight right) {
        return rights.HasPermission(object, right);
    };
    bool administrator = false;
    // If the group check fails, administrator stays false and the security tab is hidden.
    Guarded(
        [&] { administrator = Shell().Security().UserInGroup(Shell().Security().AdminAccount()); });
    PageControl1->setTabVisible(PageControl1->indexOf(tsSecurity), administrator);
    SetEditable(tsCustomerDetails, may(PermissionObject::Customers, TRight::Edit));
    SetEditable(pnlRateDetails, may(PermissionObject::CustomerRates, TRight::Edit));
    // Without the read right, the whole exceptions side is hidden, rate buttons included.
    pnlException->setVisible(may(PermissionObject::CustomerExceptions, TRight::Read));
    const bool editExceptions = may(PermissionObject::CustomerExceptions, TRight::Edit);
    const bool insertExceptions = may(PermissionObject::CustomerExceptions, TRight::Insert);
    const bool deleteExceptions = may(PermissionObject::CustomerExceptions, TRight::Delete);
    for (TDBGrid* grid : ExceptionGrids()) {
        // Read-only only when neither edit nor insert is allowed; otherwise CanEdit decides for
        // each cell.
        grid->Model->SetReadOnly(!editExceptions && !insertExceptions);
        // With the insert right but not the edit right, for example, the cells of the row being
        // inserted can be edited and stored rows cannot.
        grid->Model->CanEdit = [model = grid->Model, editExceptions,
                                insertExceptions](const QModelIndex& index) {
            // A row being inserted is the insert right's; a stored row the edit right's.
            return index.row() == model->EditingRow() &&
                           model->Dataset().State() == TDatasetState::Insert
                       ? insertExceptions
                       : editExceptions;
        };
        grid->Model->SetCanInsert(insertExceptions);
        grid->Model->SetCanDelete(deleteExceptions);
    }
    // An import or an increase writes the exceptions anew.
    const bool rewrite = editExceptions && insertExceptions && deleteExceptions;
    ImportRatesBtn->setEnabled(rewrite);
    IncreaseRatesBtn->setEnabled(rewrite);
    const bool redemptions = may(PermissionObject::DriverRedemptions, TRight::Read);
    // The redemption columns are hidden, not removed: RERedemption in the rate grid and
    // TFRedemption in the time-frame grid.
    for (TDBGrid* grid : {grdRate, grdTimeFrame})
        grid->View->setColumnHidden(
            grid->Model->ColumnOf(grid == grdRate ? u"RERedemption"_s : u"TFRedemption"_s),
            !redemptions);
    edZoneRedemption->setVisible(redemptions);
    lblZoneRedemption->setVisible(redemptions);
}

// Returns what ShowCurrent returns; the exceptions, invoices and groups are refreshed either way.
bool TCustomerFrame::ShowEntry(const QStringList& keys)
{
    // Only the first key is used as the id, and keys.value(0) gives an empty id when keys is
    // empty.
    Customer->LoadById(keys.value(0));
    const bool shown = ShowCurrent();
    Guarded([this] {
        // Both queries are filtered by the id just loaded.
        ReopenExceptions();
        ReopenInvoices();
    });
    ShowUserGroups();
    // A shown customer's id cannot be changed; NewEntry makes it typeable again.
    edCustomerID->setReadOnly(true);
    // Combo boxes have no read-only state, so the area lists are enabled or disabled to match the
    // name edit.
    const bool areasFixed = edCustomerName->isReadOnly();
    edStreetArea->setEnabled(!areasFixed);
    edBillArea->setEnabled(!areasFixed);
    ApplyReadOnlyStyle();
    return shown;
}

bool TCustomerFrame::FindCustomer(const QString& text)
{
    // An empty search term opens no search and leaves the shown customer in place.
    if (text.isEmpty())
        return false;
    const bool seesAll = Shell().Security().Permissions().HasPermission(
        PermissionObject::ViewAllCustomers, TRight::Read);
    const QStringList keys =
        QuickSearch::Run(Shell().Data().tbQuickSearch, Prompts(), this, text, u"Customer"_s,
                         seesAll ? QString() : Shell().Settings().DatabaseSettings().UserName)
            .Keys;
    // The customer found replaces the one shown: its unsaved changes are asked about first.
    if (keys.isEmpty() || !AskSaveChanges())
        return false;
    ShowEntry(keys);
    return true;
}

void TCustomerFrame::edCustomerPropertiesButtonClick()
{
    FindCustomer(edCustomer->text());
}

void TCustomerFrame::edCustomerExit()
{
    FindCustomer(edCustomer->text());
}

void TCustomerFrame::EditorExit(QWidget* sender)
{
    TBaseFrame::EditorExit(sender);
    // The base handling runs first, and only leaving the customer find edit starts a search.
    if (sender == edCustomer)
        edCustomerExit();
}

bool TCustomerFrame::SaveEntry()
{
    // Held in a QPointer, so a widget destroyed during the save is not given the focus back.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // Leaving the cell ends its edit; the exception rows still being edited are posted first.
    tvZone->setFocus(Qt::OtherFocusReason);
    for (TDBGrid* grid : ExceptionGrids()) {
        // A grid whose query is closed is skipped. A row that fails to post stops the save before
        // the customer record is written.
        if (grid->Model->Dataset().Active() && !grid->Model->PostRow()) {
            if (focused)
                focused->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    const bool saved = TBaseFrame::SaveEntry();
    if (saved) {
        // Shows the id that the record holds after it has been saved.
        edCustomerID->setText(Customer->CustomerID());
        // Reopening with that id brings up the exceptions of a customer who was just saved for the
        // first time.
        Guarded([this] { ReopenExceptions(); });
    }
    // Focus returns to where the user was, whether or not the save succeeded.
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return saved;
}

// Unsaved changes are asked about first; declining stops before anything is cleared.
bool TCustomerFrame::NewEntry()
{
    if (!AskSaveChanges())
        return false;
    const bool started = TBaseFrame::NewEntry();
    // Closed so that no rows of the previously shown customer appear for the new one.
    CloseExceptions();
    UserList->clear();
    // The id can be typed, by a user who may edit customers.
    edCustomerID->setReadOnly(edCustomerName->isReadOnly());
    ApplyReadOnlyStyle();
    edCustomerID->setFocus(Qt::OtherFocusReason);
    return started;
}

void TCustomerFrame::grdInvoiceDblClick()
{
    TDBQuery& invoices = Shell().Data().tbCustomerInvoice;
    if (!invoices.Active())
        return;
    // The view row is mapped to its dataset row; a negative row or a failed move does nothing.
    const int row = grdInvoice->Model->DatasetRow(tvInvoice->currentIndex().row());
    if (row < 0 || !invoices.MoveTo(row))
        return;
    const int invoice = static_cast<int>(invoices.FieldByName(u"CustomerInvoice"_s).AsInteger());
    Guarded([this, invoice] { Customer->PreviewInvoice(invoice); });
}

void TCustomerFrame::PreviewCustomerInvoice(const QString& customerId, int invoiceNo)
{
    // Created on the first preview and reused after it; each time, only the person, the number and
    // the date are reset.
    if (!CustomerReport)
        CustomerReport = std::make_unique<TCustomerInvoiceReport>(
            TInvoiceReportContext{&Shell().Data().DBConnection,
                                  TFirmSettings::Read(TSettings::DefaultStorePath()),
                                  FReportOutput.get()},
            customerId, 0);
    CustomerReport->PersonID = customerId;
    CustomerReport->InvoiceNo = invoiceNo;
    // Any date set on the report before is cleared.
    CustomerReport->InvoiceDate = {};
    CustomerReport->Print(u"Screen"_s);
}

void TCustomerFrame::AddUserBtnClick()
{
    // A customer must have an id in the edit before its groups can be edited.
    if (edCustomerID->text().isEmpty()) {
        Prompts().Information(SelectCustomerFirstMessage());
        return;
    }
    // The list is refreshed only when the edit returns true.
    if (Customer->UserList.EditCustomerGroups())
        ShowUserGroups();
}

bool TCustomerFrame::EditCustomerGroups(TCustomerUserList& users)
{
    QStringList groups;
    // When the group list cannot be read, no form is shown and false is returned.
    if (!Guarded([&] { Shell().Security().GetGroupList(groups); }))
        return false;
    TCustomerUserForm form(users, groups, this);
    // True only when the user accepts the form.
    return Prompts().ShowModal(form) == QDialog::Accepted;
}

void TCustomerFrame::ShowCustomer(const TBaseCustomer& customer)
{
    // TextEditors pairs each edit with its string member, and ShowCustomer and ReadCustomer both
    // use it, so one entry there covers a field both ways.
    for (const auto& [editor, member] : TextEditors())
        editor->setText(customer.*member);
    const auto showArea = [](QComboBox& list, const QString& area, QString& unlisted) {
        // Areas match case-insensitively: "north" selects "North" and clears the unlisted name,
        // while a name the list lacks leaves no selection and is kept as unlisted.
        const int entry = area.isEmpty() ? -1 : list.findText(area, Qt::MatchFixedString);
        list.setCurrentIndex(entry);
        unlisted = entry < 0 ? area : QString();
    };
    showArea(*edStreetArea, customer.StreetArea, FUnlistedStreetArea);
    showArea(*edBillArea, customer.BillArea, FUnlistedBillArea);
    edWeightLimit->setText(TCustomer::WeightLimitText(customer.WeightLimit));
    for (const auto& [editor, member] : AmountEditors())
        editor->setValue(customer.*member);
    edReferenceLocked->setChecked(customer.ReferenceLocked);
    edActive->setChecked(customer.Active);
}

void TCustomerFrame::ReadCustomer(TBaseCustomer& customer) const
{
    for (const auto& [editor, member] : TextEditors())
        customer.*member = editor->text();
    // With nothing selected, the kept unlisted area is written back, so loading and then saving a
    // customer keeps an area the list lacks.
    customer.StreetArea =
        edStreetArea->currentIndex() < 0 ? FUnlistedStreetArea : edStreetArea->currentText();
    customer.BillArea =
        edBillArea->currentIndex() < 0 ? FUnlistedBillArea : edBillArea->currentText();
    customer.WeightLimit = TCustomer::WeightLimitOf(edWeightLimit->text());
    for (const auto& [editor, member] : AmountEditors())
        customer.*member = editor->value();
    customer.ReferenceLocked = edReferenceLocked->isChecked();
    customer.Active = edActive->isChecked();
}

QList<std::pair<QLineEdit*, QString TBaseCustomer::*>> TCustomerFrame::TextEditors() const
{
    // The weight limit and the areas are not here; they are converted separately in ShowCustomer
    // and ReadCustomer.
    return {{edCustomerID, &TBaseCustomer::ID},
            {edCustomerName, &TBaseCustomer::CustomerName},
            {edLinkName, &TBaseCustomer::LinkName},
            {edContactName, &TBaseCustomer::ContactName},
            {edContactTitle, &TBaseCustomer::ContactTitle},
            {edPhone, &TBaseCustomer::Phone},
            {edFax, &TBaseCustomer::Fax},
            {edEmail, &TBaseCustomer::Email},
            {edStreetAddress1, &TBaseCustomer::StreetAddress1},
            {edStreetAddress2, &TBaseCustomer::StreetAddress2},
            {edBillAddress1, &TBaseCustomer::BillAddress1},
            {edBillAddress2, &TBaseCustomer::BillAddress2}};
}

QList<std::pair<QDoubleSpinBox*, double TBaseCustomer::*>> TCustomerFrame::AmountEditors() const
{
    return {{edZoneRate, &TBaseCustomer::ZoneRate},
            {edZoneRedemption, &TBaseCustomer::ZoneRedemption},
            {edWeightCharge, &TBaseCustomer::WeightCharge}};
}

bool TCustomerFrame::CustomerShown()
{
    // A customer counts as shown only when the id edit is read-only and the record's id is not
    // empty. A new entry whose id can be typed fails the first test.
    if (!edCustomerID->isReadOnly() || Customer->CustomerID().isEmpty()) {
        Prompts().Information(SelectCustomerFirstMessage());
        return false;
    }
    return true;
}

namespace {

const QString CsvFilter = u"CSV files (*.csv)"_s;
constexpr int ShownLines = 25;

// The lines, the first ShownLines of them, and how many more there are.
QString Listed(const QStringList& lines)
{
    // With 30 lines, the first 25 are joined and "... and 5 more." is added; 25 lines or fewer are
    // all shown.
    QString text = lines.mid(0, ShownLines).join(u'\n');
    if (lines.size() > ShownLines)
        text += u"\n... and %1 more."_s.arg(lines.size() - ShownLines);
    return text;
}

} // namespace

void TCustomerFrame::ExportRatesClick()
{
    if (!CustomerShown())
        return;
    // Suggests a file named after the customer id, for example C100.csv.
    const QString fileName =
        Prompts().SaveFileName(u"Export Rates"_s, Customer->CustomerID() + u".csv"_s, CsvFilter);
    // With an empty name, nothing is written.
    if (fileName.isEmpty())
        return;
    Guarded([&] {
        const QList<CustomerRates::TException> exceptions =
            CustomerRates::TStore(Shell().Data().DBConnection, Customer->CustomerID()).Load();
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any existing file as it was.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(CustomerRates::Write(exceptions)) < 0 ||
            !file.commit()) {
            Prompts().Error(u"Could not write %1: %2"_s.arg(fileName, file.errorString()));
            return;
        }
        Prompts().Information(u"%1 exceptions of %2 written to %3."_s.arg(exceptions.size())
                                  .arg(Customer->CustomerName, QDir::toNativeSeparators(fileName)));
    });
}

void TCustomerFrame::ImportRatesClick()
{
    if (!CustomerShown())
        return;
    const QString fileName = Prompts().OpenFileName(u"Import Rates"_s, {}, CsvFilter);
    if (fileName.isEmpty())
        return;
    // The file is read whole before anything is stored.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompts().Error(u"Could not read %1: %2"_s.arg(fileName, file.errorString()));
        return;
    }
    // Imported names are checked against the areas and time frames that the screen itself offers.
    QStringList areas;
    for (int i = 0; i < edStreetArea->count(); ++i)
        areas << edStreetArea->itemText(i);
    QStringList timeFrames;
    for (int row = 0; row < FTimeFrames->rowCount(); ++row)
        timeFrames << FTimeFrames->item(row)->text();
    const CustomerRates::TRead read = CustomerRates::Read(file.readAll(), areas, timeFrames);
    // Any error rejects the whole file, and at most 25 errors are listed.
    if (!read.Errors.isEmpty()) {
        Prompts().Error(u"%1 was not imported; nothing was changed.\n%2"_s.arg(
            QFileInfo(fileName).fileName(), Listed(read.Errors)));
        return;
    }
    Guarded([&] {
        // The stored exceptions are loaded fresh from the database for the comparison, not taken
        // from the grids.
        const QList<CustomerRates::TException> stored =
            CustomerRates::TStore(Shell().Data().DBConnection, Customer->CustomerID()).Load();
        ConfirmAndReplace(u"Importing %1"_s.arg(QFileInfo(fileName).fileName()),
                          CustomerRates::Changes(stored, read.Exceptions), read.Exceptions);
    });
}

void TCustomerFrame::IncreaseRatesClick()
{
    if (!CustomerShown())
        return;
    QString typed;
    if (!Prompts().Input(u"Increase Rates"_s, u"Increase the rates by (%)"_s, false, &typed))
        return;
    bool number = false;
    // Spaces around the text and any % signs are removed before it is parsed in the current
    // locale, so " 5 %" gives 5.
    const double percent = QLocale().toDouble(typed.trimmed().remove(u'%'), &number);
    // Text that is not a number is refused, and so is a percentage of -100 or less.
    if (!number || percent <= -100) {
        Prompts().Warning(u"\"%1\" is not a percentage."_s.arg(typed));
        return;
    }
    Guarded([&] {
        const QList<CustomerRates::TException> stored =
            CustomerRates::TStore(Shell().Data().DBConnection, Customer->CustomerID()).Load();
        QList<CustomerRates::TException> raised = stored;
        // Zone exceptions are left unchanged; every other kind has its rate raised.
        for (CustomerRates::TException& exception : raised)
            if (exception.Kind != CustomerRates::TKind::Zone)
                exception.Rate = CustomerRates::Raised(exception.Rate, percent);
        ConfirmAndReplace(u"Increasing the rates by %1%"_s.arg(QLocale().toString(percent)),
                          CustomerRates::Changes(stored, raised), raised);
    });
}

bool TCustomerFrame::ConfirmAndReplace(const QString& what, const QStringList& changes,
                                       const QList<CustomerRates::TException>& exceptions)
{
    // When the new list makes no change, nothing is written.
    if (changes.isEmpty()) {
        Prompts().Information(
            u"%1 changes no exception of %2."_s.arg(what, Customer->CustomerName));
        return false;
    }
    if (!Prompts().ConfirmYesNo(u"%1 makes these changes to the exceptions of %2:\n%3\n\n"
                                "Write them?"_s.arg(what, Customer->CustomerName, Listed(changes))))
        return false;
    // The full list goes to TStore::Replace, and the grids are then reopened to show what was
    // stored.
    CustomerRates::TStore(Shell().Data().DBConnection, Customer->CustomerID()).Replace(exceptions);
    ReopenExceptions();
    return true;
}
