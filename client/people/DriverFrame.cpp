/*
 * Builds the driver screen: a tabbed editor with the details and the driver's invoices, beside a
 * read-only list of every driver. The frame itself is the TDriver's IDriverScreen. Initialise must
 * run before use; it makes the TDriver, gives it the connection, firm settings and report output,
 * then opens the list and fills the City choices. Double-clicking a listed driver copies that row
 * into the record, shows it and reopens its invoices; double-clicking an invoice previews it. Both
 * grids read shared queries of the main data, so the frame reopens or refreshes them rather than
 * owning them.
 */
#include "client/people/DriverFrame.h"

#include "client/data/MainData.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/ListFunctions.h"
#include "client/framework/ScreenControls.h"
#include "client/framework/Settings.h"
#include "client/people/Driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shown first; the hidden ones can be brought in from the header's menu.
QList<TDBGridColumn> DriverListColumns()
{
    // Field names must match the columns of the driver query; the two address columns share one
    // caption.
    return {
        {u"DriverID"_s, u"Driver ID"_s},
        {u"FirstName"_s, u"First Name"_s},
        {u"LastName"_s, u"Last Name"_s},
        {u"Phone"_s, u"Phone"_s},
        {u"Mobile"_s, u"Mobile"_s},
        {u"Active"_s, u"Active"_s},
        {.FieldName = u"PagerNumber"_s, .Caption = u"Pager Number"_s, .Hidden = true},
        {.FieldName = u"StreetAddress1"_s, .Caption = u"Address"_s, .Hidden = true},
        {.FieldName = u"StreetAddress2"_s, .Caption = u"Address"_s, .Hidden = true},
        {.FieldName = u"StreetArea"_s, .Caption = u"StreetArea"_s, .Hidden = true},
        {.FieldName = u"CompanyDriver"_s, .Caption = u"Co Driver"_s, .Hidden = true},
        {.FieldName = u"Email"_s, .Caption = u"Email"_s, .Hidden = true},
        {.FieldName = u"GSTNumber"_s, .Caption = u"GST Number"_s, .Hidden = true},
    };
}

QList<TDBGridColumn> InvoiceColumns()
{
    return {{u"DriverInvoice"_s, u"Invoice No"_s},
            {u"FromDate"_s, u"From Date"_s},
            {u"ToDate"_s, u"To Date"_s},
            {u"InvoiceDate"_s, u"Invoice Date"_s}};
}

// Both model and view are read-only, so no edit starts in a grid. Whole-row selection lets a
// double-click act on the current row.
TDBGrid* MakeReadOnlyGrid(TDBQuery& dataset, TPrompts& prompts, QWidget* parent)
{
    auto* grid = new TDBGrid(dataset, prompts, parent);
    grid->Model->SetReadOnly(true);
    grid->View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->View->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

QLineEdit* AddEdit(QFormLayout& form, const QString& label, const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    form.addRow(label, edit);
    return edit;
}

QCheckBox* AddCheck(QFormLayout& form, const QString& caption, const QString& name)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    form.addRow(box);
    return box;
}

} // namespace

TDriverFrame::TDriverFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
{
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(u"PageControl1"_s);
    tsDriverDetails = MakeDetailsPage();
    tsInvoices = MakeInvoicesPage();
    PageControl1->addTab(tsDriverDetails, u"Driver Details"_s);
    PageControl1->addTab(tsInvoices, u"Invoices"_s);
    MakeDriverList();

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->addWidget(PageControl1);
    Splitter->addWidget(DriversGrid);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);
}

QWidget* TDriverFrame::MakeDetailsPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    edDriverID = AddEdit(*form, u"Driver ID"_s, u"edDriverID"_s);
    // The id comes from numbering on save, so it is shown but not typed.
    edDriverID->setReadOnly(true);
    edFirstName = AddEdit(*form, u"First Name"_s, u"edFirstName"_s);
    edLastName = AddEdit(*form, u"Last Name"_s, u"edLastName"_s);
    edPhone = AddEdit(*form, u"Phone Number"_s, u"edPhone"_s);
    edPagerNumber = AddEdit(*form, u"Pager Number"_s, u"edPagerNumber"_s);
    edMobile = AddEdit(*form, u"Mobile Number"_s, u"edMobile"_s);
    edGSTNumber = AddEdit(*form, u"GST Number"_s, u"edGSTNumber"_s);
    edEmail = AddEdit(*form, u"Email Address"_s, u"edEmail"_s);
    edDomain = AddEdit(*form, u"Domain"_s, u"edDomain"_s);
    edCompanyDriver = AddCheck(*form, u"Company Driver"_s, u"edCompanyDriver"_s);
    edStreetAddress1 = AddEdit(*form, u"Street Address 1"_s, u"edStreetAddress1"_s);
    edStreetAddress2 = AddEdit(*form, u"Street Address 2"_s, u"edStreetAddress2"_s);
    edStreetArea = new QComboBox;
    edStreetArea->setObjectName(u"edStreetArea"_s);
    edStreetArea->setEditable(true);
    // NoInsert keeps typed text out of the item list. ReadDriver still takes the current text, so
    // a city that is not listed is saved as typed.
    edStreetArea->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(u"City"_s, edStreetArea);
    edActive = AddCheck(*form, u"Active"_s, u"edActive"_s);
    // Only these count as changes; typing in the text boxes does not.
    for (QWidget* editor : QList<QWidget*>{edStreetArea, edCompanyDriver, edActive})
        BindDataChanged(*editor);
    return page;
}

QWidget* TDriverFrame::MakeInvoicesPage()
{
    auto* page = new QWidget;
    // Bound to the shared invoice query, which ReopenInvoices filters by the shown driver's id.
    grdInvoice = MakeReadOnlyGrid(Shell().Data().tbDriverInvoice, Prompts(), page);
    grdInvoice->Model->SetColumns(InvoiceColumns());
    tvInvoice = grdInvoice->View;
    connect(tvInvoice, &QAbstractItemView::doubleClicked, this, &TDriverFrame::grdInvoiceDblClick);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdInvoice);
    return page;
}

void TDriverFrame::MakeDriverList()
{
    // Made without a parent; the splitter takes ownership when the constructor adds it.
    DriversGrid = MakeReadOnlyGrid(Shell().Data().tbDriver, Prompts(), nullptr);
    DriversGrid->SetBandTitle(u"All Drivers"_s);
    TDBGridModel* model = DriversGrid->Model;
    model->SetColumns(DriverListColumns());
    // Active drivers first.
    model->SetSortColumn(model->ColumnOf(u"Active"_s), Qt::DescendingOrder);
    tvDriver = DriversGrid->View;
    connect(tvDriver, &QAbstractItemView::doubleClicked, this, &TDriverFrame::DriversGridDblClick);
}

void TDriverFrame::Initialise()
{
    TBaseFrame::Initialise();
    SetCaption(u"Driver"_s);
    IMainShell& shell = Shell();
    // Record owns the driver while Driver keeps a typed pointer to it, so Driver must be taken
    // before the move empties driver.
    auto driver = std::make_unique<TDriver>(RecordContext());
    driver->SetConnection(&shell.Data().DBConnection);
    // Owned by the frame; the invoice context below only holds a pointer to it.
    FReportOutput = std::make_unique<TReportOutput>(Prompts(), this);
    driver->SetInvoiceContext({&shell.Data().DBConnection,
                               TFirmSettings::Read(TSettings::DefaultStorePath()),
                               FReportOutput.get()});
    driver->Screen = this;
    Driver = driver.get();
    Record = std::move(driver);
    FirstField = edFirstName;
    // These two keep the look they have.
    for (QLineEdit* plain : {edEmail, edDomain})
        plain->removeEventFilter(this);
    ReopenDriverList();
    FillList(shell.Data().tbArea, *edStreetArea, {}, u"Area"_s);
    PageControl1->setCurrentWidget(tsDriverDetails);
}

void TDriverFrame::ReopenDriverList()
{
    TDBQuery& drivers = Shell().Data().tbDriver;
    drivers.Close();
    drivers.Open();
}

void TDriverFrame::ReopenInvoices()
{
    TDBQuery& invoices = Shell().Data().tbDriverInvoice;
    invoices.Close();
    invoices.ParamByName(u"DriverID"_s).SetAsString(Driver->DriverID());
    invoices.Open();
}

bool TDriverFrame::SaveEntry()
{
    // QPointer becomes null if the focused widget is destroyed during the save, so focus is given
    // back only to a widget that still exists.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // Focus moves to the list for the save and returns afterwards, whether or not the save
    // succeeded.
    tvDriver->setFocus(Qt::OtherFocusReason);
    const bool saved = TBaseFrame::SaveEntry();
    if (saved) {
        // The id may only now exist, numbered by the save.
        edDriverID->setText(Driver->DriverID());
        // The current cell is remembered by row and column and selected again at the same position
        // after the refresh.
        const QModelIndex current = tvDriver->currentIndex();
        // The driver is saved by now; a list that cannot be reread is only reported.
        Guarded([this] { Shell().Data().tbDriver.Refresh(); });
        if (current.isValid())
            tvDriver->setCurrentIndex(DriversGrid->Model->index(current.row(), current.column()));
    }
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return saved;
}

bool TDriverFrame::NewEntry()
{
    // Nothing is reset when AskSaveChanges declines.
    if (!AskSaveChanges())
        return false;
    const bool started = TBaseFrame::NewEntry();
    // The screen's check boxes start unticked: a new driver is saved inactive unless the box
    // is ticked, whatever the record's own default.
    Driver->Active = false;
    Driver->CompanyDriver = false;
    return started;
}

bool TDriverFrame::ShowEntry(const QStringList& keys)
{
    // keys.value(0) gives an empty id when keys is empty.
    Driver->SetDriverID(keys.value(0));
    return ShowCurrent();
}

void TDriverFrame::ShowListedDriver()
{
    TDBQuery& drivers = Shell().Data().tbDriver;
    // The view row is mapped to a dataset row because the list is sorted. A negative result or a
    // failed move means there is no driver row to show.
    const int row = DriversGrid->Model->DatasetRow(tvDriver->currentIndex().row());
    if (row < 0 || !drivers.MoveTo(row))
        return;
    // The list row is read directly, without a second query, which is why the list must carry
    // every mapped column.
    Driver->ReadRow(drivers);
    ShowRecord();
    // A listed driver has its row: a save edits it, even right after New.
    Driver->Mode = TRecordMode::Changed;
    // Cleared last, after the editors are filled, so the shown driver starts with nothing to save.
    DataChanged = false;
    // A failure to read the invoices is reported without undoing the shown driver.
    Guarded([this] { ReopenInvoices(); });
}

void TDriverFrame::DriversGridDblClick()
{
    ShowListedDriver();
}

void TDriverFrame::grdInvoiceDblClick()
{
    TDBQuery& invoices = Shell().Data().tbDriverInvoice;
    const int row = grdInvoice->Model->DatasetRow(tvInvoice->currentIndex().row());
    if (row < 0 || !invoices.MoveTo(row))
        return;
    const int invoice = static_cast<int>(invoices.FieldByName(u"DriverInvoice"_s).AsInteger());
    // Query errors in the preview throw TDBError; Guarded keeps them from leaving the slot.
    Guarded([this, invoice] { Driver->PreviewInvoice(invoice); });
}

void TDriverFrame::ShowDriver(const TBaseDriver& driver)
{
    // One TextEditors table serves both ShowDriver and ReadDriver, so the two stay symmetric. City
    // and the two check boxes are handled separately because they are not line edits.
    for (const auto& [editor, member] : TextEditors())
        editor->setText(driver.*member);
    ScreenControls::ShowText(*edStreetArea, driver.StreetArea);
    edCompanyDriver->setChecked(driver.CompanyDriver);
    edActive->setChecked(driver.Active);
}

void TDriverFrame::ReadDriver(TBaseDriver& driver) const
{
    for (const auto& [editor, member] : TextEditors())
        driver.*member = editor->text();
    driver.StreetArea = edStreetArea->currentText();
    driver.CompanyDriver = edCompanyDriver->isChecked();
    driver.Active = edActive->isChecked();
}

QList<std::pair<QLineEdit*, QString TBaseDriver::*>> TDriverFrame::TextEditors() const
{
    // edDriverID is included, so ReadDriver also copies the shown id back into ID.
    return {{edDriverID, &TBaseDriver::ID},
            {edFirstName, &TBaseDriver::FirstName},
            {edLastName, &TBaseDriver::LastName},
            {edPhone, &TBaseDriver::Phone},
            {edMobile, &TBaseDriver::Mobile},
            {edPagerNumber, &TBaseDriver::PagerNumber},
            {edEmail, &TBaseDriver::Email},
            {edDomain, &TBaseDriver::Domain},
            {edGSTNumber, &TBaseDriver::GSTNumber},
            {edStreetAddress1, &TBaseDriver::StreetAddress1},
            {edStreetAddress2, &TBaseDriver::StreetAddress2}};
}
