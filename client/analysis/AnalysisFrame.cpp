/*
 * The analysis screen. A filter from the criteria panel drives two queries: one of customer
 * totals, shown as a tree of customers, and one of all matching jobs, kept in Jobs. A customer's
 * job grid is made from Jobs when its row is first expanded. RunApply refills everything and
 * enables the selection and invoice panels, which stay disabled until the first Apply. The flags
 * set by Select and Clear decide which customers are sent for invoice generation and which are
 * written to the export. Job grids read Jobs directly, so DropJobGrids runs before Jobs is
 * cleared, and the tree view is deleted first in the destructor.
 */
#include "client/analysis/AnalysisFrame.h"

#include "client/analysis/AnalysisChart.h"
#include "client/analysis/AnalysisData.h"
#include "client/analysis/AnalysisFooter.h"
#include "client/data/MainData.h"
#include "client/data/user/BusyScope.h"
#include "client/invoicing/DateBox.h"
#include "client/invoicing/InvoiceFrame.h"
#include "client/ui/prompts/Named.h"
#include "client/ui/prompts/Prompts.h"
#include "client/xls/SpreadsheetWriter.h"
#include "protocol/DateNumber.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {
// An empty date box gives a null date-time value, not a zero date.
TValue DateValue(const TDateBox& box)
{
    const QDate date = box.Date();
    return date.isValid() ? TValue::DateTime(DateNumber::FromDate(date))
                          : TValue::Null(TFieldType::DateTime);
}

// A money field keeps four decimals, so a sum of cents that floating point left a hair under
// 100 is 100.
TValue Money(const TValue& value)
{
    // Example: 99.99999999 becomes 100.0. A null value stays a null float.
    return value.IsNull() ? TValue::Null(TFieldType::Float)
                          : TValue::Float(std::round(value.AsFloat() * 10000) / 10000);
}

// The customer level is not drawn while it is refilled, and is again on every way out.
class TFrozenView {
public:
    // Drawing is turned back on in the destructor, so it also resumes when RunApply throws.
    explicit TFrozenView(QWidget& view)
        : FView(view)
    {
        FView.setUpdatesEnabled(false);
    }
    ~TFrozenView() { FView.setUpdatesEnabled(true); }
    TFrozenView(const TFrozenView&) = delete;
    TFrozenView& operator=(const TFrozenView&) = delete;

private:
    QWidget& FView;
};

// Column widths of the export, in characters, from the longest text written to each.
class TWidths {
public:
    // Keeps the longest length noted for each column.
    void Note(int col, int length) { FWidths[col] = std::max(FWidths.value(col), length); }
    void Apply(TSpreadsheetWriter& writer) const
    {
        for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it)
            writer.SetColumnWidth(it.key(), std::clamp(it.value() + 2, 8, 60));
    }

private:
    QMap<int, int> FWidths;
};
} // namespace

TJobGrid::TJobGrid(const TAnalysisJobs& jobs, QList<int> rows, QWidget* parent)
    : QFrame(parent)
{
    // The model reads the shared job rows at the row numbers given in rows.
    Model = new TJobModel(jobs, std::move(rows), this);
    tvAnalysis = Named(new QTableView(this), u"tvAnalysis"_s);
    tvAnalysis->setModel(Model);
    tvAnalysis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvAnalysis->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvAnalysis->setSelectionMode(QAbstractItemView::SingleSelection);
    tvAnalysis->verticalHeader()->hide();
    tvAnalysis->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    tvAnalysis->setWordWrap(false);
    tvAnalysis->horizontalHeader()->setSortIndicatorShown(true);
    tvAnalysis->horizontalHeader()->setSectionsClickable(true);
    // A header click sorts the model through the sort indicator.
    connect(tvAnalysis->horizontalHeader(), &QHeaderView::sortIndicatorChanged, Model,
            [this](int column, Qt::SortOrder order) { Model->sort(column, order); });
    // Columns from TJobModel::VisibleColumns onwards stay in the model but are hidden. The export
    // skips the hidden ones as well.
    for (int column = TJobModel::VisibleColumns(); column < Model->columnCount(); ++column)
        tvAnalysis->setColumnHidden(column, true);
    tvAnalysis->resizeColumnsToContents();
    // The footer asks the model for each column's summary text.
    Footer = new TAnalysisFooter(
        *tvAnalysis, *tvAnalysis->horizontalHeader(),
        [this](int column) { return Model->FooterText(column); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(0);
    layout->addWidget(tvAnalysis);
    layout->addWidget(Footer);
}

int TJobGrid::WantedHeight() const
{
    // Rows are capped at MaxRows, and beyond that the grid scrolls within this height. Added to
    // them are the header, horizontal scroll bar, frame on both sides, footer and 4 pixels.
    const int rows = std::min(Model->rowCount(), MaxRows);
    return tvAnalysis->horizontalHeader()->sizeHint().height() +
           rows * tvAnalysis->verticalHeader()->defaultSectionSize() +
           tvAnalysis->horizontalScrollBar()->sizeHint().height() + 2 * tvAnalysis->frameWidth() +
           Footer->sizeHint().height() + 4;
}

TAnalysisFrame::TAnalysisFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
    , tbCustomer(&shell.Data().DBConnection)
    , tbAnalysis(&shell.Data().DBConnection)
{
    BuildControls();
}

TAnalysisFrame::~TAnalysisFrame()
{
    // The job grids read Jobs while they live: they go first, with the grid.
    delete grdAnalysis;
}

QString TAnalysisFrame::NothingSelectedMessage()
{
    return u"No customers have been selected for invoice generation."_s;
}

QString TAnalysisFrame::ExportedQuestion()
{
    return u"Export Completed. Do you want to open the file in Excel?"_s;
}

QString TAnalysisFrame::ExportFilter()
{
    // Description and pattern pairs separated by "|". btnExportClick adds ".xls" to a name without
    // a suffix, and ExportTo picks the writer from the name.
    return u"Excel Files (*.xls)|*.xls|Excel 2007 Files (*.xlsx)|*.xlsx|CSV Files (*.csv)|*.csv|"
           "All Files (*.*)|*.*"_s;
}

QString TAnalysisFrame::SheetName()
{
    return u"Kivo Analysis"_s;
}

void TAnalysisFrame::BuildControls()
{
    // Each group box gets a grid layout, which label and place fill by row and column.
    const auto group = [this](const QString& title, const QString& name) {
        auto* box = Named(new QGroupBox(title, this), name);
        box->setLayout(new QGridLayout);
        return box;
    };
    const auto label = [](QGroupBox* box, const QString& text, int row, int col) {
        static_cast<QGridLayout*>(box->layout())->addWidget(new QLabel(text, box), row, col);
    };
    const auto place = [](QGroupBox* box, QWidget* control, int row, int col, int span = 1) {
        static_cast<QGridLayout*>(box->layout())->addWidget(control, row, col, 1, span);
    };

    pnlCriteria = group(u"Criteria"_s, u"pnlCriteria"_s);
    edStartDate = Named(new TDateBox(pnlCriteria), u"edStartDate"_s);
    edEndDate = Named(new TDateBox(pnlCriteria), u"edEndDate"_s);
    edIncludeInvoiced =
        Named(new QCheckBox(u"Include Invoiced Jobs"_s, pnlCriteria), u"edIncludeInvoiced"_s);
    btnApply = Named(new QPushButton(u"Apply"_s, pnlCriteria), u"btnApply"_s);
    label(pnlCriteria, u"Start Date"_s, 0, 0);
    place(pnlCriteria, edStartDate, 0, 1);
    label(pnlCriteria, u"End Date"_s, 1, 0);
    place(pnlCriteria, edEndDate, 1, 1);
    place(pnlCriteria, edIncludeInvoiced, 2, 0, 2);
    place(pnlCriteria, btnApply, 0, 2);

    pnlSelection = group(u"Selection"_s, u"pnlSelection"_s);
    edCharge = Named(new QDoubleSpinBox(pnlSelection), u"edCharge"_s);
    edCharge->setDecimals(2);
    edCharge->setRange(-1e9, 1e9);
    // Select starts with a threshold of 100.
    edCharge->setValue(100);
    btnSelect = Named(new QPushButton(u"Select"_s, pnlSelection), u"btnSelect"_s);
    btnClear = Named(new QPushButton(u"Clear"_s, pnlSelection), u"btnClear"_s);
    btnExport = Named(new QPushButton(u"Export"_s, pnlSelection), u"btnExport"_s);
    label(pnlSelection, u"Charge >="_s, 0, 0);
    place(pnlSelection, edCharge, 0, 1);
    place(pnlSelection, btnSelect, 0, 2);
    place(pnlSelection, btnClear, 1, 2);
    place(pnlSelection, btnExport, 2, 2);

    pnlInvoice = group(u"Invoice"_s, u"pnlInvoice"_s);
    edAccountDate = Named(new TDateBox(pnlInvoice), u"edAccountDate"_s);
    btnGenerate = Named(new QPushButton(u"Generate"_s, pnlInvoice), u"btnGenerate"_s);
    btnGenerate->setToolTip(u"Generate Invoices for Selected Customers"_s);
    label(pnlInvoice, u"Account Date"_s, 0, 0);
    place(pnlInvoice, edAccountDate, 0, 1);
    place(pnlInvoice, btnGenerate, 1, 1);

    tbCustomerSelection = new TCustomerSelectionModel(this);
    // The model asks this for the height of a customer's detail row: the job grid's wanted height
    // once the grid exists, otherwise eight text lines.
    tbCustomerSelection->DetailHeight = [this](int row) {
        const TJobGrid* grid = nullptr;
        if (const QModelIndex detail = tbCustomerSelection->DetailIndex(row); detail.isValid())
            grid = qobject_cast<TJobGrid*>(grdAnalysis->indexWidget(detail));
        return grid ? grid->WantedHeight() : fontMetrics().height() * 8;
    };
    grdAnalysis = Named(new QTreeView(this), u"grdAnalysis"_s);
    grdAnalysis->setModel(tbCustomerSelection);
    grdAnalysis->setUniformRowHeights(false);
    grdAnalysis->setAlternatingRowColors(false);
    grdAnalysis->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdAnalysis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAnalysis->setSortingEnabled(true);
    // Customers start sorted by total charge, largest first. RunApply later re-sorts by whatever
    // indicator the header shows.
    grdAnalysis->sortByColumn(TCustomerSelectionModel::ColTotalCharge, Qt::DescendingOrder);
    grdAnalysis->header()->setStretchLastSection(false);
    grdAnalysis->header()->resizeSection(TCustomerSelectionModel::ColID, 110);
    grdAnalysis->header()->resizeSection(TCustomerSelectionModel::ColCustomer, 240);
    grdAnalysis->header()->resizeSection(TCustomerSelectionModel::ColTotalCharge, 110);
    grdAnalysis->header()->resizeSection(TCustomerSelectionModel::ColTotalRedemption, 120);
    grdAnalysis->header()->resizeSection(TCustomerSelectionModel::ColSelect, 60);
    // The job grids under the customers take the grid's whole width.
    grdAnalysis->header()->setSectionResizeMode(TCustomerSelectionModel::ColCustomer,
                                                QHeaderView::Stretch);
    tvCustomerFooter = Named(
        new TAnalysisFooter(*grdAnalysis, *grdAnalysis->header(),
                            [this](int column) { return tbCustomerSelection->FooterText(column); }),
        u"tvCustomerFooter"_s);
    // Expanding a customer makes its job grid the first time.
    connect(grdAnalysis, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { JobGrid(index.row()); });

    Chart = Named(new TAnalysisChart(Prompts(), this), u"Chart"_s);

    auto* gridPane = new QWidget(this);
    auto* gridLayout = new QVBoxLayout(gridPane);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(grdAnalysis, 1);
    gridLayout->addWidget(tvCustomerFooter);
    pnlSplitter = Named(new QSplitter(Qt::Horizontal, this), u"pnlSplitter"_s);
    pnlSplitter->addWidget(gridPane);
    pnlSplitter->addWidget(Chart);
    pnlSplitter->setStretchFactor(0, 3);
    pnlSplitter->setStretchFactor(1, 2);
    pnlSplitter->setChildrenCollapsible(false);

    auto* groups = new QHBoxLayout;
    groups->addWidget(pnlCriteria);
    groups->addWidget(pnlSelection);
    groups->addWidget(pnlInvoice);
    groups->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(pnlSplitter, 1);
    setMinimumSize(900, 520);

    connect(btnApply, &QPushButton::clicked, this, &TAnalysisFrame::btnApplyClick);
    connect(btnSelect, &QPushButton::clicked, this, &TAnalysisFrame::btnSelectClick);
    connect(btnClear, &QPushButton::clicked, this, &TAnalysisFrame::btnClearClick);
    connect(btnGenerate, &QPushButton::clicked, this, &TAnalysisFrame::btnGenerateClick);
    connect(btnExport, &QPushButton::clicked, this, &TAnalysisFrame::btnExportClick);

    // Selecting, clearing, exporting and generating stay off until RunApply has filled the grid.
    EnablePanelControls(pnlSelection, false);
    EnablePanelControls(pnlInvoice, false);
}

void TAnalysisFrame::Initialise()
{
    TBaseFrame::Initialise();
    SetCaption(u"Data Analysis"_s);
    // On a Wednesday, for example, the dates run from the Sunday before to the Saturday after.
    const QDate today = Today();
    const QDate sunday = Analysis::WeekStart(today);
    edStartDate->SetDate(sunday);
    edEndDate->SetDate(sunday.addDays(6));
    edAccountDate->SetDate(today);
    FirstField = edStartDate;
    edStartDate->setFocus();
}

void TAnalysisFrame::EnablePanelControls(QWidget* panel, bool enabled)
{
    // Only direct children that are line edits, spin boxes or push buttons are changed; check
    // boxes and labels keep their state.
    const QList<QWidget*> controls = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls)
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
            qobject_cast<QPushButton*>(control))
            control->setEnabled(enabled);
}

QString TAnalysisFrame::BuildAnalysisFilter() const
{
    // An invalid date drops its clause from the filter.
    return Analysis::Filter(edStartDate->Date(), edEndDate->Date(), edIncludeInvoiced->isChecked());
}

void TAnalysisFrame::btnApplyClick()
{
    // The cursor and the grid's drawing come back before a failure is shown.
    Guarded([this] {
        // Made before the frozen view, so at the end of the lambda drawing resumes first and then
        // the busy state ends.
        TBusyScope busy(Prompts());
        const TFrozenView frozen(*grdAnalysis);
        RunApply();
    });
}

void TAnalysisFrame::DropJobGrids()
{
    // Every detail grid must let go of Jobs before RunApply clears it.
    for (int row = 0; row < tbCustomerSelection->rowCount(); ++row) {
        const QModelIndex detail = tbCustomerSelection->DetailIndex(row);
        auto* grid =
            detail.isValid() ? qobject_cast<TJobGrid*>(grdAnalysis->indexWidget(detail)) : nullptr;
        if (!grid)
            continue;
        // The view deletes it later; until then it must not read the jobs that go now.
        grid->hide();
        grid->tvAnalysis->setModel(nullptr);
        grdAnalysis->setIndexWidget(detail, nullptr);
    }
}

void TAnalysisFrame::RunApply()
{
    AnalysisFilter = BuildAnalysisFilter();
    // Grids go first, then Jobs, then the customer model is emptied. If a query below throws, the
    // screen then shows no customers rather than rows whose jobs are gone.
    DropJobGrids();
    Jobs.Clear();
    tbCustomerSelection->Reset({}, {});

    tbCustomer.Close();
    tbCustomer.SetSql(Analysis::CustomerSql(AnalysisFilter));
    tbCustomer.Open();
    QList<TCustomerSelectionRow> customers;
    for (int row = 0; row < tbCustomer.RecordCount(); ++row) {
        const TRow& values = tbCustomer.Row(row);
        TCustomerSelectionRow customer;
        customer.CustomerID = values.value(0).AsString();
        customer.CustomerName = values.value(1).AsString();
        // Rounded to four decimals by Money.
        customer.TotalCharge = Money(values.value(2));
        customer.TotalRedemption = Money(values.value(3));
        customers << customer;
    }
    tbCustomer.Close();

    tbAnalysis.Close();
    tbAnalysis.SetSql(Analysis::JobSql(AnalysisFilter));
    tbAnalysis.Open();
    QList<TRow> rows;
    rows.reserve(tbAnalysis.RecordCount());
    for (int row = 0; row < tbAnalysis.RecordCount(); ++row)
        rows << tbAnalysis.Row(row);
    // Jobs takes the query's columns and all its rows. Each customer's grid later picks its own
    // rows out by customer id.
    Jobs.Reset(tbAnalysis.Columns(), std::move(rows));

    // Job counts per customer id go to the model with the rows; a customer with no matching jobs
    // gets 0.
    QHash<QString, int> counts;
    for (const TCustomerSelectionRow& customer : std::as_const(customers))
        counts.insert(customer.CustomerID, int(Jobs.RowsOf(customer.CustomerID).size()));
    tbCustomerSelection->Reset(std::move(customers), counts);
    const QHeaderView* header = grdAnalysis->header();
    // Sorting after Reset on the header's current section and order keeps the rows in line with
    // the indicator.
    tbCustomerSelection->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    if (tbCustomerSelection->rowCount() > 0)
        grdAnalysis->setCurrentIndex(tbCustomerSelection->index(0, 0));
    // Reached only when both queries succeed; a failure earlier leaves the panels as they were.
    EnablePanelControls(pnlSelection, true);
    EnablePanelControls(pnlInvoice, true);
    RefreshChart();
}

void TAnalysisFrame::RefreshChart()
{
    QList<std::pair<QDate, double>> charges;
    const int dateIn = Jobs.FieldIndex(u"DateIn"_s);
    const int charge = Jobs.FieldIndex(u"Charge"_s);
    for (const TRow& row : Jobs.Rows()) {
        // Without a DateIn or a Charge column no job counts. A job without a date is skipped, and
        // one without a charge counts as 0.
        if (dateIn < 0 || charge < 0 || row.value(dateIn).IsNull())
            continue;
        charges.append({DateNumber::ToDate(row.value(dateIn).AsFloat()),
                        row.value(charge).IsNull() ? 0.0 : row.value(charge).AsFloat()});
    }
    QList<TCustomerRevenue> top;
    // Customers with a null or zero total are left out of the chart.
    for (const TCustomerSelectionRow& customer : tbCustomerSelection->Rows())
        if (!customer.TotalCharge.IsNull() && customer.TotalCharge.AsFloat() != 0)
            top.append(
                {customer.CustomerID, customer.CustomerName, customer.TotalCharge.AsFloat()});
    // stable_sort keeps the model's current order among equal totals before the list is cut to
    // ten.
    std::stable_sort(top.begin(), top.end(),
                     [](const auto& a, const auto& b) { return a.Charge > b.Charge; });
    if (top.size() > 10)
        top.resize(10);
    // The week range follows the date boxes. An empty box lets the jobs' own earliest or latest
    // week set that end.
    Chart->Refresh(Analysis::RevenueByWeek(charges, edStartDate->Date(), edEndDate->Date()), top);
}

void TAnalysisFrame::btnSelectClick()
{
    // Nothing changes when the model's Open reports false.
    if (!tbCustomerSelection->Open())
        return;
    // The current row is put back once the flags have changed.
    const QModelIndex current = grdAnalysis->currentIndex();
    const double threshold = edCharge->value();
    for (int row = 0; row < tbCustomerSelection->rowCount(); ++row) {
        const TValue total = tbCustomerSelection->Row(row).TotalCharge;
        // Inclusive: a total equal to the threshold is selected, and a null total never is.
        tbCustomerSelection->SetSelected(row, !total.IsNull() && total.AsFloat() >= threshold);
    }
    grdAnalysis->setCurrentIndex(current);
}

void TAnalysisFrame::btnClearClick()
{
    if (!tbCustomerSelection->Open())
        return;
    const QModelIndex current = grdAnalysis->currentIndex();
    for (int row = 0; row < tbCustomerSelection->rowCount(); ++row)
        tbCustomerSelection->SetSelected(row, false);
    grdAnalysis->setCurrentIndex(current);
}

QStringList TAnalysisFrame::SelectedCustomerItems() const
{
    // Sorting a copy by TableOrder lists customers in their query order, whatever the grid's sort.
    // Each id is wrapped in single quotes, e.g. 'A1'.
    QList<TCustomerSelectionRow> rows = tbCustomerSelection->Rows();
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.TableOrder < b.TableOrder; });
    QStringList items;
    for (const TCustomerSelectionRow& row : std::as_const(rows))
        if (row.Selected)
            items << u"'%1'"_s.arg(row.CustomerID);
    return items;
}

TParamList TAnalysisFrame::GenerationParams(const QString& customers) const
{
    // Five parameters, FastAdd0 to FastAdd4: start date, end date, the account date twice, then
    // the customer list.
    const QList<TValue> values = {DateValue(*edStartDate), DateValue(*edEndDate),
                                  DateValue(*edAccountDate), DateValue(*edAccountDate),
                                  TValue::Text(customers)};
    TParamList params;
    for (int i = 0; i < values.size(); ++i)
        params << TParam{u"FastAdd%1"_s.arg(i), values.at(i)};
    return params;
}

void TAnalysisFrame::btnGenerateClick()
{
    const QStringList items = SelectedCustomerItems();
    if (items.isEmpty()) {
        Prompts().Warning(NothingSelectedMessage());
        return;
    }
    // The question is asked before anything is sent.
    if (!Prompts().ConfirmYesNo(TInvoiceFrame::GenerateQuestion()))
        return;
    // As on the invoice screen: the run is not awaited, its acceptance is.
    Guarded([&] {
        // Selected A1 and B2 go out as 'A1','B2' with request code 1001. A failure thrown by the
        // send goes through Guarded.
        Shell().Data().DBConnection.SendCodedParamListWithReply(
            1001, GenerationParams(Analysis::CommaText(items)));
    });
}

void TAnalysisFrame::tvAnalysisDblClick(const TJobModel& jobs, int row)
{
    // The view can pass an invalid index, whose row is -1.
    if (row < 0 || row >= jobs.rowCount())
        return;
    const TValue dateIn = jobs.Value(row, u"DateIn"_s);
    if (dateIn.IsNull())
        return;
    // The job is looked up by its reference and its DateIn, formatted dd/MM/yyyy.
    Shell().ShowFoundJobs({jobs.Value(row, u"JobRef"_s).AsString(),
                           DateNumber::ToDate(dateIn.AsFloat()).toString(u"dd/MM/yyyy"_s)},
                          true);
}

TJobGrid* TAnalysisFrame::JobGrid(int customerRow)
{
    const QModelIndex detail = tbCustomerSelection->DetailIndex(customerRow);
    if (!detail.isValid())
        return nullptr;
    const QModelIndex customer = tbCustomerSelection->index(customerRow, 0);
    // An existing grid is only expanded and returned. The expanded signal sent by expand below
    // comes back here and takes this path, because the grid is set by then.
    if (auto* grid = qobject_cast<TJobGrid*>(grdAnalysis->indexWidget(detail))) {
        grdAnalysis->expand(customer);
        return grid;
    }
    // The grid gets this customer's row numbers in Jobs and reads Jobs itself, which is why
    // DropJobGrids must run before Jobs is cleared.
    auto* grid = new TJobGrid(Jobs, Jobs.RowsOf(tbCustomerSelection->Row(customerRow).CustomerID));
    connect(
        grid->tvAnalysis, &QTableView::doubleClicked, this,
        [this, grid](const QModelIndex& index) { tvAnalysisDblClick(*grid->Model, index.row()); });
    // The detail row, child 0 of the customer, spans all columns, so the grid gets the full width.
    grdAnalysis->setFirstColumnSpanned(0, customer, true);
    grdAnalysis->setIndexWidget(detail, grid);
    // The row takes the grid's height.
    emit tbCustomerSelection->dataChanged(detail, detail, {Qt::SizeHintRole});
    grdAnalysis->expand(customer);
    return grid;
}

void TAnalysisFrame::WriteExport(TSpreadsheetWriter& writer)
{
    TWidths widths;
    int row = 0;
    // Only selected customers are written, in the grid's current order. Each gets one customer row
    // from column 0, its jobs' visible columns from column 1, then a row with its totals in
    // columns 8 and 9.
    for (int customer = 0; customer < tbCustomerSelection->rowCount(); ++customer) {
        const TCustomerSelectionRow& selection = tbCustomerSelection->Row(customer);
        if (!selection.Selected)
            continue;
        for (int col = 0; col < TCustomerSelectionModel::ColumnCount; ++col)
            widths.Note(col, Analysis::WriteCell(writer, row, col,
                                                 tbCustomerSelection->Value(customer, col), false));
        ++row;
        // Makes and expands the customer's grid if it does not exist yet, so an export opens every
        // selected customer's row.
        TJobGrid* grid = JobGrid(customer);
        if (!grid)
            continue;
        const TJobModel& jobs = *grid->Model;
        for (int job = 0; job < jobs.rowCount(); ++job) {
            // Jobs of 15 zones are written in dark red, matching the red of ZonesColour.
            const bool darkRed = jobs.Zones(job) == 15;
            int col = 1;
            for (int column = 0; column < jobs.columnCount(); ++column) {
                // Hidden columns are skipped and col counts only written ones, so the sheet holds
                // the visible columns without gaps.
                if (grid->tvAnalysis->isColumnHidden(column))
                    continue;
                widths.Note(
                    col, Analysis::WriteCell(writer, row, col, jobs.Value(job, column), darkRed));
                ++col;
            }
            ++row;
        }
        // The subtotal row's widths are not noted.
        Analysis::WriteCell(writer, row, 8, selection.TotalCharge, false);
        Analysis::WriteCell(writer, row, 9, selection.TotalRedemption, false);
        ++row;
    }
    // The total row takes the model's Sum of each total column.
    writer.WriteText(row, 0, u"Total"_s, TCellFormat::Plain);
    writer.WriteNumber(row, 8, tbCustomerSelection->Sum(TCustomerSelectionModel::ColTotalCharge),
                       TCellFormat::Currency);
    writer.WriteNumber(row, 9,
                       tbCustomerSelection->Sum(TCustomerSelectionModel::ColTotalRedemption),
                       TCellFormat::Currency);
    // Widths are applied after every cell is written, once each column's longest text is known.
    widths.Apply(writer);
}

void TAnalysisFrame::btnExportClick()
{
    QString fileName = Prompts().SaveFileName(u"Export"_s, {}, ExportFilter());
    if (fileName.isEmpty())
        return;
    // A name without a suffix is exported as ".xls".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u".xls"_s;
    ExportTo(fileName);
}

void TAnalysisFrame::ExportTo(const QString& fileName)
{
    try {
        TBusyScope busy(Prompts());
        // The writer type follows the file name.
        const std::unique_ptr<TSpreadsheetWriter> writer =
            MakeSpreadsheetWriter(SpreadsheetTypeOf(fileName));
        writer->Open(fileName, SheetName());
        WriteExport(*writer);
        writer->Close();
    } catch (const std::exception& error) {
        // The failure's message is shown and the question is skipped. The busy scope has already
        // ended here, since it lives inside the try block.
        Prompts().Error(QString::fromUtf8(error.what()));
        return;
    }
    // Asked only after a successful export.
    if (Prompts().ConfirmYesNo(ExportedQuestion()))
        Prompts().OpenDocument(fileName);
}
