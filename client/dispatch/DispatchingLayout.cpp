// The controls of the dispatch board, the columns of its five grids and their row styles.
#include "client/data/MainData.h"
#include "client/dispatch/DelStatus.h"
#include "client/dispatch/DispatchingFrame.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The display format shared by every time column in the five grids.
const QString TimeFormat = u"hh:mm:ss"_s;

// A read-only display column; with no caption given, the caption stays empty.
TDBGridColumn Shown(const QString& field, const QString& caption = {})
{
    return {.FieldName = field, .Caption = caption, .ReadOnly = true};
}

// A read-only column that shows its field as hours, minutes and seconds.
TDBGridColumn Time(const QString& field, const QString& caption)
{
    return {.FieldName = field, .Caption = caption, .DateFormat = TimeFormat, .ReadOnly = true};
}

// A yes/no box that runs a command of the board when ticked or unticked.
TDBGridColumn Command(const QString& field, const QString& caption = {})
{
    // CheckCommand marks the box for the model's CheckClicked signal, which BindGrids routes to
    // the board's commands.
    return {.FieldName = field, .Caption = caption, .CheckCommand = true};
}

// Edits DriverID with a drop-down over tbDispatchDriver, using its DriverID and DriverName fields;
// Initialise reopens that list.
TDBGridColumn DriverLookup(TMainData& data, const QString& caption)
{
    return {.FieldName = u"DriverID"_s,
            .Caption = caption,
            .Lookup = {&data.tbDispatchDriver, u"DriverID"_s, u"DriverName"_s}};
}

// Column order matters: JobRef is column 1, which BindGrids uses to sort the pending grid.
QList<TDBGridColumn> PendingColumns(TMainData& data)
{
    return {Shown(u"CustomerID"_s),
            Shown(u"JobRef"_s, u"Job"_s),
            Shown(u"OriginAddress"_s, u"From Address"_s),
            Shown(u"OriginArea"_s, u"From Area"_s),
            Shown(u"DestinationAddress"_s, u"Address To"_s),
            Shown(u"DestinationArea"_s, u"Area To"_s),
            Time(u"TimeIn"_s, u"Time In"_s),
            Shown(u"DestinationContact"_s, u"Dest. Contact"_s),
            Command(u"Cancelled"_s),
            DriverLookup(data, u"Driver"_s),
            Shown(u"DriverName"_s, u"Driver Name"_s)};
}

// Two command columns, Ack and Cancelled, which BindGrids tells apart by field name.
QList<TDBGridColumn> DispatchedColumns(TMainData& data)
{
    return {Shown(u"CustomerID"_s),
            Shown(u"JobRef"_s, u"Job"_s),
            Shown(u"OriginAddress"_s, u"From Address"_s),
            Shown(u"OriginArea"_s, u"From Area"_s),
            Shown(u"DestinationAddress"_s, u"Address To"_s),
            Shown(u"DestinationArea"_s, u"Area To"_s),
            Time(u"TimeIn"_s, u"Time In"_s),
            Time(u"TimeOut"_s, u"Out"_s),
            Command(u"JobAcknowledged"_s, u"Ack"_s),
            Command(u"Cancelled"_s),
            DriverLookup(data, u"Driver"_s),
            Shown(u"DriverName"_s, u"Driver Name"_s)};
}

// DelStatus has no command: ProgressStyle colours rows by its text, and BindGrids sorts the grid
// on it.
QList<TDBGridColumn> ProgressColumns(TMainData& data)
{
    return {Shown(u"CustomerID"_s),
            Shown(u"JobRef"_s, u"Job Ref"_s),
            Shown(u"CustomerContact"_s, u"Cust Contact"_s),
            Shown(u"CustomerRef"_s, u"Cust Ref"_s),
            Shown(u"OriginAddress"_s, u"From Address"_s),
            Shown(u"OriginArea"_s, u"From Area"_s),
            Shown(u"DestinationAddress"_s, u"Address To"_s),
            Shown(u"DestinationArea"_s, u"Area To"_s),
            Shown(u"DestinationContact"_s, u"Dest Contact"_s),
            Shown(u"DateIn"_s, u"Date In"_s),
            Time(u"TimeIn"_s, u"Time In"_s),
            Time(u"TimeOut"_s, u"Time Out"_s),
            Command(u"Cancelled"_s),
            Shown(u"Zones"_s),
            Command(u"JobDelivered"_s, u"Delivered"_s),
            Shown(u"DelStatus"_s, u"Del.Status"_s),
            DriverLookup(data, u"Driver ID"_s),
            Shown(u"DriverName"_s, u"Driver Name"_s)};
}

// DriverID is shown here with no lookup, so a cancelled job's driver cannot be changed in this
// grid and gets no close-up handler.
QList<TDBGridColumn> CancelledColumns()
{
    return {Shown(u"CustomerID"_s),
            Shown(u"JobRef"_s, u"Job"_s),
            Command(u"Cancelled"_s),
            Time(u"TimeCancelled"_s, u"Time Cancelled"_s),
            Shown(u"OriginAddress"_s, u"From Address"_s),
            Shown(u"OriginArea"_s, u"From Area"_s),
            Shown(u"DestinationAddress"_s, u"Address To"_s),
            Shown(u"DestinationArea"_s, u"Area To"_s),
            Time(u"TimeIn"_s, u"Time In"_s),
            Time(u"TimeOut"_s, u"Out"_s),
            Shown(u"InformedOfCancel"_s, u"Informed"_s),
            Shown(u"DriverID"_s, u"Driver"_s),
            Shown(u"DriverName"_s, u"Driver Name"_s)};
}

// Every cell but the driver's name is edited in place and posted when the row is left.
QList<TDBGridColumn> CompletedColumns(TMainData& data)
{
    // Builds each column from three values in order (field, caption and format) with no ReadOnly
    // flag. The format defaults to day/month/year, and the three time fields pass TimeFormat
    // instead.
    auto editable = [](const QString& field, const QString& caption,
                       const QString& format = u"dd/MM/yyyy"_s) {
        return TDBGridColumn{field, caption, format};
    };
    return {editable(u"CustomerID"_s, u"Customer ID"_s),
            editable(u"JobRef"_s, u"Job Ref"_s),
            editable(u"TimeIn"_s, u"Time In"_s, TimeFormat),
            editable(u"TimeOut"_s, u"Time Out"_s, TimeFormat),
            editable(u"TimeDelivered"_s, u"Time Delivered"_s, TimeFormat),
            editable(u"DateIn"_s, u"Date In"_s),
            editable(u"CustomerRef"_s, u"Cust Ref"_s),
            editable(u"CustomerContact"_s, u"Cust Contact"_s),
            editable(u"OriginAddress"_s, u"From Address"_s),
            editable(u"OriginArea"_s, u"From Area"_s),
            editable(u"DestinationAddress"_s, u"Address To"_s),
            editable(u"DestinationArea"_s, u"Area To"_s),
            editable(u"DestinationContact"_s, u"Dest Contact"_s),
            DriverLookup(data, u"Driver ID"_s),
            Shown(u"DriverName"_s, u"Driver Name"_s)};
}

// A band title over a grid, in the board's colours.
QLabel* Header(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // The label paints its own band colour, so a title standing alone matches a HeaderBar behind
    // it.
    label->setStyleSheet(u"color: #336699; background: #BBC6D3; padding: 3px 6px;"_s);
    return label;
}

QWidget* HeaderBar(QLabel* title, const QList<QWidget*>& left, const QList<QWidget*>& right,
                   QWidget* parent)
{
    auto* bar = new QWidget(parent);
    // Auto fill lets the bar paint its background itself.
    bar->setAutoFillBackground(true);
    // The selector names the object band, so the background applies to the bar alone and does not
    // spread to the buttons and check box placed on it.
    bar->setStyleSheet(u"QWidget#band { background: #BBC6D3; }"_s);
    bar->setObjectName(u"band"_s);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(title);
    for (QWidget* widget : left)
        layout->addWidget(widget);
    // The left widgets sit just after the title, and the stretch pushes the right ones to the far
    // end.
    layout->addStretch();
    for (QWidget* widget : right)
        layout->addWidget(widget);
    return bar;
}

QWidget* Stack(const QList<QWidget*>& widgets, QWidget* parent)
{
    // Uses no margins or spacing, so a header and its grid meet edge to edge.
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return page;
}

QSplitter* Split(QWidget* upper, QWidget* lower, QWidget* parent)
{
    auto* splitter = new QSplitter(Qt::Vertical, parent);
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    // Neither pane can be dragged shut, so neither grid can vanish from its tab.
    splitter->setChildrenCollapsible(false);
    return splitter;
}

} // namespace

void TDispatchingFrame::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* filterBar = new QHBoxLayout;
    auto* filterLabel = new QLabel(u"Filter by Driver"_s, this);
    edDriver = new QComboBox(this);
    edDriver->setObjectName(u"edDriver"_s);
    edDriver->setMaxVisibleItems(16);
    edDriver->setMinimumContentsLength(24);
    filterLabel->setBuddy(edDriver);
    filterBar->addWidget(filterLabel);
    filterBar->addWidget(edDriver);
    filterBar->addStretch();
    layout->addLayout(filterBar);

    DispatchControl = new QTabWidget(this);
    DispatchControl->setObjectName(u"DispatchControl"_s);
    DispatchControl->addTab(BuildPendingTab(), u"Pending / Dispatched"_s);
    DispatchControl->addTab(BuildProgressTab(), u"In Progress / Cancelled"_s);
    DispatchControl->addTab(BuildCompletedTab(), u"Completed"_s);
    // The tabs take all the spare height while the filter bar keeps its natural height.
    layout->addWidget(DispatchControl, 1);
    // The tv aliases can be set only now, because the Build...Tab calls above create the grids.
    tvPending = grdPending->View;
    tvDispatched = grdDispatched->View;
    tvProgress = grdProgress->View;
    tvCancelled = grdCancelled->View;
    tvCompleted = grdCompleted->View;

    actRefresh = new QAction(u"Refresh"_s, this);
    actRefresh->setObjectName(u"actRefresh"_s);
    // With this shortcut context, F5 fires only while focus is inside the board.
    actRefresh->setShortcut(Qt::Key_F5);
    actRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actRefresh);
    // The timer is created idle; Initialise sets its interval and may start it.
    edDispatchTimer = new QTimer(this);
    edDispatchTimer->setObjectName(u"edDispatchTimer"_s);
}

QWidget* TDispatchingFrame::BuildPendingTab()
{
    TMainData& data = Shell().Data();
    btnRefresh = new QPushButton(u"Refresh"_s, this);
    btnRefresh->setObjectName(u"btnRefresh"_s);
    btnRefresh->setToolTip(u"Refresh (F5)"_s);
    btnDispatch = new QPushButton(u"Dispatch"_s, this);
    btnDispatch->setObjectName(u"btnDispatch"_s);
    edAutoDispatch = new QCheckBox(u"Auto Dispatch"_s, this);
    edAutoDispatch->setObjectName(u"edAutoDispatch"_s);
    // These grids read tbDispatchPending and tbDispatchAllocated of the shared data.
    grdPending = MakeGrid(data.tbDispatchPending, u"tvPending"_s, PendingColumns(data));
    grdDispatched = MakeGrid(data.tbDispatchAllocated, u"tvDispatched"_s, DispatchedColumns(data));
    // Refresh and Dispatch sit just after the Pending Jobs title, and Auto Dispatch at the far
    // right.
    QWidget* upper = Stack({HeaderBar(Header(u"Pending Jobs"_s, this), {btnRefresh, btnDispatch},
                                      {edAutoDispatch}, this),
                            grdPending},
                           this);
    QWidget* lower = Stack({Header(u"Dispatched Jobs"_s, this), grdDispatched}, this);
    return Split(upper, lower, this);
}

QWidget* TDispatchingFrame::BuildProgressTab()
{
    TMainData& data = Shell().Data();
    grdProgress = MakeGrid(data.tbInProgress, u"tvProgress"_s, ProgressColumns(data));
    grdCancelled = MakeGrid(data.tbDispatchCancelled, u"tvCancelled"_s, CancelledColumns());
    QWidget* upper = Stack({Header(u"Jobs In Progress"_s, this), grdProgress}, this);
    QWidget* lower = Stack({Header(u"Cancelled Jobs"_s, this), grdCancelled}, this);
    return Split(upper, lower, this);
}

QWidget* TDispatchingFrame::BuildCompletedTab()
{
    TMainData& data = Shell().Data();
    edArchiveJobs = new QPushButton(u"Archive Jobs"_s, this);
    edArchiveJobs->setObjectName(u"edArchiveJobs"_s);
    grdCompleted = MakeGrid(data.tbCompletedJobs, u"tvCompleted"_s, CompletedColumns(data));
    return Stack(
        {HeaderBar(Header(u"Completed Jobs"_s, this), {}, {edArchiveJobs}, this), grdCompleted},
        this);
}

TDBGrid* TDispatchingFrame::MakeGrid(TDBQuery& list, const QString& viewName,
                                     const QList<TDBGridColumn>& columns)
{
    auto* grid = new TDBGrid(list, Prompts(), this);
    // The grid's name is taken from its view's: tvPending gives grdPending.
    grid->setObjectName(u"grd"_s + viewName.mid(2));
    grid->View->setObjectName(viewName);
    grid->Model->SetColumns(columns);
    // Whole rows are selected, matching ReopenList, which makes a found job current as a full row.
    grid->View->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->View->setAlternatingRowColors(true);
    grid->View->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->View->horizontalHeader()->setHighlightSections(false);
    grid->View->horizontalHeader()->setStretchLastSection(true);
    // The board filters each view's events, which is how eventFilter sees Delete released in a
    // grid.
    grid->View->installEventFilter(this);
    return grid;
}

// The rest of each row's fields, for the header menu to bring in.
void TDispatchingFrame::AddHiddenFields()
{
    for (TDBGrid* grid : Grids()) {
        TDBQuery& list = grid->Model->Dataset();
        // A list that did not open has no fields to add, so it is skipped.
        if (!list.Active())
            continue;
        QList<TDBGridColumn> columns = grid->Model->Columns();
        bool added = false;
        for (const TColumn& field : list.Columns()) {
            // Fields already shown keep their columns; the remaining fields are appended as
            // hidden, read-only columns.
            if (grid->Model->ColumnOf(field.Name) >= 0)
                continue;
            columns.append({.FieldName = field.Name, .ReadOnly = true, .Hidden = true});
            added = true;
        }
        // SetColumns replaces the grid's whole column set, so it is called only when at least one
        // field was added.
        if (added) {
            grid->Model->SetColumns(columns);
            grid->View->resizeColumnsToContents();
        }
    }
}

TRowStyle TDispatchingFrame::CancelledStyle() const
{
    // Used for jobs the customer cancelled: red, struck-out text.
    return {.Text = Qt::red, .StrikeOut = true};
}

TRowStyle TDispatchingFrame::DispatchedStyle(int datasetRow) const
{
    const TDBQuery& list = grdDispatched->Model->Dataset();
    const int field = list.FieldIndex(u"CustomerCancelled"_s);
    // A list with no CustomerCancelled field gets the default style instead of a lookup at a
    // missing column.
    if (field >= 0 && list.Row(datasetRow).at(field).AsBool())
        return CancelledStyle();
    return {};
}

TRowStyle TDispatchingFrame::ProgressStyle(int datasetRow) const
{
    const TDBQuery& list = grdProgress->Model->Dataset();
    const TRow& row = list.Row(datasetRow);
    const int cancelled = list.FieldIndex(u"CustomerCancelled"_s);
    // A customer's cancellation takes precedence over the delivery-status colours.
    if (cancelled >= 0 && row.at(cancelled).AsBool())
        return CancelledStyle();
    const int status = list.FieldIndex(u"DelStatus"_s);
    const QString text = status >= 0 ? row.at(status).AsString() : QString();
    // Compared with the texts DelStatus::Of returns, so Acknowledged rows and rows with no status
    // keep the default style.
    if (text == DelStatus::DelDue())
        return {.Text = FDueColour};
    if (text == DelStatus::OverDue())
        return {.Text = FOverDueColour};
    return {};
}
