/*
 * Runs the dispatch board. The constructor builds the five grids and wires their tick boxes,
 * driver drop-downs, double clicks and the board's buttons to handlers. Initialise must follow: it
 * reads the dispatch settings, installs the delivery-status rule on the shared data, opens the
 * lists and starts the timer. Each job command writes to DispatchesToday through the board's own
 * statement, keyed by customer and job, and then reopens lists. FBusy, held by TBusyFlag while a
 * question and its update run, makes timer ticks skip; the destructor removes the rule that
 * Initialise installed.
 */
#include "client/dispatch/DispatchingFrame.h"

#include "client/data/MainData.h"
#include "client/data/SqlQuote.h"
#include "client/dispatch/DelStatus.h"
#include "client/framework/BgrColour.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridView.h"
#include "client/framework/GridLayoutStore.h"
#include "client/framework/ListField.h"
#include "client/framework/ListFunctions.h"
#include "client/framework/Settings.h"
#include "client/jobs/Job.h"
#include "client/ui/prompts/Prompts.h"
#include "protocol/DateNumber.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Used when the settings give no positive refresh frequency: one tick every 20 seconds.
constexpr int DefaultFrequencyMs = 20000;

// A flag that is set for the life of the object and cleared on every way out.
class TBusyFlag {
public:
    // Holds the bool by reference, so that bool must outlive this object, as the board's FBusy
    // does.
    explicit TBusyFlag(bool& flag)
        : FFlag(flag)
    {
        FFlag = true;
    }
    ~TBusyFlag() { FFlag = false; }
    TBusyFlag(const TBusyFlag&) = delete;
    TBusyFlag& operator=(const TBusyFlag&) = delete;

private:
    bool& FFlag;
};

} // namespace

// Controls are built before binding because BindGrids connects to the grids and buttons that
// BuildControls creates; no data is opened until Initialise.
TDispatchingFrame::TDispatchingFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
    , Clock([] { return QDateTime::currentDateTime(); })
    , FStatement(std::make_unique<TDBQuery>(&shell.Data().DBConnection))
{
    BuildControls();
    BindGrids();
}

TDispatchingFrame::~TDispatchingFrame()
{
    // The rule reads this board's clock and threshold.
    Shell().Data().DelStatusRule = nullptr;
}

QString TDispatchingFrame::AllDrivers()
{
    return u"(All Drivers)"_s;
}

QString TDispatchingFrame::LayoutKey()
{
    return u"Software\\Kivo\\DispatchGrids"_s;
}

// The customer ID and the job number run together, so customer ABC and job 42 read "cancel job
// ABC42".
QString TDispatchingFrame::CancelQuestion(const QString& customerId, int jobRef)
{
    return u"You are about to cancel job %1%2. Do you want to proceed?"_s.arg(customerId)
        .arg(jobRef);
}

QString TDispatchingFrame::RestoreQuestion(const QString& customerId, int jobRef)
{
    return u"You are about to restore job %1%2. Do you want to proceed?"_s.arg(customerId)
        .arg(jobRef);
}

QString TDispatchingFrame::RemoveDriverQuestion()
{
    return u"You are about to delete the driver for the selected record.\n"
           "This will set the Job back to pending.Do you want to proceed?"_s;
}

QString TDispatchingFrame::ArchiveQuestion()
{
    return u"Are you sure you want to archive all Completed Jobs now?"_s;
}

// The five grids in tab order; Initialise, the driver filter and the double-click binding all walk
// this list.
QList<TDBGrid*> TDispatchingFrame::Grids() const
{
    return {grdPending, grdDispatched, grdProgress, grdCancelled, grdCompleted};
}

void TDispatchingFrame::BindGrids()
{
    // The Cancelled box is the only command column in the pending grid, so every tick there is a
    // cancel.
    connect(grdPending->Model, &TDBGridModel::CheckClicked, this,
            [this](const QModelIndex& index, bool ticked) {
                CancelJob(*grdPending, index.row(), ticked);
            });
    connect(grdDispatched->Model, &TDBGridModel::CheckClicked, this,
            [this](const QModelIndex& index, bool ticked) {
                // The dispatched grid has two command columns, JobAcknowledged and Cancelled, and
                // the clicked column's field tells them apart.
                if (grdDispatched->Model->FieldName(index.column()) == u"JobAcknowledged"_s)
                    AcknowledgeJob(*grdDispatched, index.row(), ticked);
                else
                    CancelJob(*grdDispatched, index.row(), ticked);
            });
    connect(grdProgress->Model, &TDBGridModel::CheckClicked, this,
            [this](const QModelIndex& index, bool ticked) {
                // Likewise in progress: JobDelivered delivers, and the other command column,
                // Cancelled, cancels.
                if (grdProgress->Model->FieldName(index.column()) == u"JobDelivered"_s)
                    DeliverJob(*grdProgress, index.row(), ticked);
                else
                    CancelJob(*grdProgress, index.row(), ticked);
            });
    connect(grdCancelled->Model, &TDBGridModel::CheckClicked, this,
            [this](const QModelIndex& index, bool ticked) {
                // In the cancelled grid only unticking restores a job; ticking the box does
                // nothing.
                if (!ticked)
                    RestoreJob(index.row());
            });
    // The cancelled grid is left out because it shows DriverID without a lookup, so it has no
    // drop-down to close.
    for (TDBGrid* grid : {grdPending, grdDispatched, grdProgress, grdCompleted})
        connect(grid->View, &TDBGridView::LookupClosed, this,
                [this, grid] { DriverCloseUp(*grid); });
    // A double click in any of the five grids opens that row's job.
    for (TDBGrid* grid : Grids())
        connect(grid->View, &QAbstractItemView::doubleClicked, this,
                [this, grid](const QModelIndex& index) { OpenJobInCallLogging(*grid, index); });
    grdDispatched->Model->RowStyle = [this](int row) { return DispatchedStyle(row); };
    grdProgress->Model->RowStyle = [this](int row) { return ProgressStyle(row); };
    // Column 1 is JobRef in the pending columns, so the highest job number shows first.
    grdPending->Model->SetSortColumn(1, Qt::DescendingOrder);
    // Descending text order puts Over Due above Del.Due above Acknowledged.
    grdProgress->Model->SetSortColumn(grdProgress->Model->ColumnOf(u"DelStatus"_s),
                                      Qt::DescendingOrder);

    // A tab change reopens only the lists on the tab now shown.
    connect(DispatchControl, &QTabWidget::currentChanged, this, [this] { RefreshLists(false); });
    connect(actRefresh, &QAction::triggered, this, &TDispatchingFrame::actRefreshClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TDispatchingFrame::actRefreshClick);
    connect(btnDispatch, &QPushButton::clicked, this, &TDispatchingFrame::btnDispatchClick);
    connect(edAutoDispatch, &QCheckBox::toggled, this,
            &TDispatchingFrame::edAutoDispatchPropertiesChange);
    connect(edArchiveJobs, &QPushButton::clicked, this, &TDispatchingFrame::ArchiveJobs);
    connect(edDispatchTimer, &QTimer::timeout, this, &TDispatchingFrame::edDispatchTimerTimer);
    connect(edDriver, &QComboBox::currentIndexChanged, this, &TDispatchingFrame::ApplyDriverFilter);
}

void TDispatchingFrame::Initialise()
{
    TBaseFrame::Initialise();
    SetCaption(u"Dispatching"_s);
    const TDispatchSettings& settings = Shell().Settings().DispatchSettings();
    // These values are copied once here, so a later change to the settings does not reach this
    // board's status rule or row colours.
    FWarningThreshold = settings.WarningThreshold;
    FDueColour = ColourFromBgr(settings.WarningColour);
    FOverDueColour = ColourFromBgr(settings.OverDueColour);
    // From here on, the shared data gets a row's delivery status from this board's clock and
    // threshold. The lambda captures this, which is why the destructor clears it.
    Shell().Data().DelStatusRule = [this](TDBQuery& row) { return DelStatusOf(row); };

    // All five lists are opened first, because AddHiddenFields skips any list that is not active.
    RefreshLists(true);
    // The driver list behind the grids' drop-downs is reopened so that it holds the current
    // drivers.
    Guarded([this] {
        TDBQuery& drivers = Shell().Data().tbDispatchDriver;
        drivers.Close();
        drivers.Open();
    });
    // Needs the lists open: the hidden columns come from the opened datasets' fields.
    AddHiddenFields();
    // The frequency is in milliseconds; zero or less falls back to the default.
    edDispatchTimer->setInterval(settings.Frequency > 0 ? settings.Frequency : DefaultFrequencyMs);
    // Without AutoRefresh the timer is set up but never started; the lists are then reopened by
    // F5, the Refresh button, tab changes and the job commands.
    if (settings.AutoRefresh)
        edDispatchTimer->start();
    // Layouts are restored after the hidden columns are added, so those columns exist when a saved
    // layout is applied.
    const TGridLayoutStore store(Shell().Settings().StorePath(), LayoutKey());
    for (TDBGrid* grid : Grids())
        store.Restore(*grid->View);
    FillDriverFilter();
}

void TDispatchingFrame::FillDriverFilter()
{
    // Signals stay blocked while the list is filled and its first entry chosen, so
    // ApplyDriverFilter does not run on each change.
    const QSignalBlocker quiet(edDriver);
    Guarded([this] {
        FillList(Shell().Data().tbActiveDriver, *edDriver, u"DriverID"_s, u"FullName"_s);
    });
    // Sorting happens before (All Drivers) is inserted, so that entry stays at the top.
    edDriver->model()->sort(0);
    edDriver->insertItem(0, AllDrivers());
    edDriver->setCurrentIndex(0);
}

bool TDispatchingFrame::SaveEntry()
{
    return true;
}

// Layouts are stored before the base class decides whether the board may close, so they are kept
// even if closing is then refused.
bool TDispatchingFrame::CloseQuery()
{
    const TGridLayoutStore store(Shell().Settings().StorePath(), LayoutKey());
    for (TDBGrid* grid : {grdDispatched, grdPending, grdProgress, grdCancelled, grdCompleted})
        store.Save(*grid->View);
    return TBaseFrame::CloseQuery();
}

// Setting key to 0 tells the caller that F5 was taken here.
void TDispatchingFrame::FrameKeyDown(QObject*, int& key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_F5 && shift == Qt::NoModifier) {
        actRefreshClick();
        key = 0;
    }
}

// Delete is taken on release, and only from a grid view not editing a cell, so Delete inside an
// editor still deletes text; the event always goes on to the base class.
bool TDispatchingFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        for (TDBGrid* grid : {grdDispatched, grdProgress, grdCompleted})
            if (watched == grid->View && !grid->View->Editing())
                RemoveDriver(*grid);
    }
    return TBaseFrame::eventFilter(watched, event);
}

// Returns a day fraction, the form the time parameters take: 18:00 gives 64,800,000 / 86,400,000 =
// 0.75.
double TDispatchingFrame::TimeOfDay() const
{
    const QTime time = Clock().time();
    return (time.msecsSinceStartOfDay()) / 86400000.0;
}

// ------------------------------------------------------------------------------------------
// Refreshing

void TDispatchingFrame::RefreshLists(bool all)
{
    QList<TDBGrid*> lists;
    // Tab 0 holds pending and dispatched, tab 1 in progress and cancelled, any other tab
    // completed; this must follow the tab order in BuildControls.
    if (all)
        lists = {grdPending, grdDispatched, grdProgress, grdCancelled, grdCompleted};
    else if (DispatchControl->currentIndex() == 0)
        lists = {grdPending, grdDispatched};
    else if (DispatchControl->currentIndex() == 1)
        lists = {grdProgress, grdCancelled};
    else
        lists = {grdCompleted};
    // One failure is enough to tell: the server is likely gone for all of them.
    Guarded([&] {
        // An exception from one list leaves the loop, so the lists after it keep their old rows.
        for (TDBGrid* grid : lists)
            ReopenList(*grid);
    });
}

void TDispatchingFrame::ReopenList(TDBGrid& grid)
{
    TDBQuery& list = grid.Model->Dataset();
    if (grid.Model->EditingRow() >= 0)
        return;
    QString customerId;
    int jobRef = 0;
    const QModelIndex current = grid.View->currentIndex();
    // The current job is remembered by customer and job, not by row, because rows can move or
    // vanish when the list is reopened.
    const bool hadJob = current.isValid() && JobOf(grid, current.row(), &customerId, &jobRef);
    const int scrolled = grid.View->verticalScrollBar()->value();
    list.Close();
    list.Open();
    if (!list.IsEmpty())
        list.First();
    // Restored here for the case where no job was current or the job is no longer in the list.
    grid.View->verticalScrollBar()->setValue(scrolled);
    if (!hadJob)
        return;
    // If the job has left this list, for example after a status change, no row is made current.
    for (int row = 0; row < grid.Model->rowCount(); ++row) {
        QString rowCustomer;
        int rowJob = 0;
        if (JobOf(grid, row, &rowCustomer, &rowJob) && rowJob == jobRef &&
            rowCustomer.compare(customerId, Qt::CaseInsensitive) == 0) {
            // Makes the found row current in the column that was current before, selecting the
            // whole row.
            grid.View->selectionModel()->setCurrentIndex(grid.Model->index(row, current.column()),
                                                         QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            break;
        }
    }
    // Making a row current can scroll it into view, so the scroll value is set again to keep the
    // list where the dispatcher left it.
    grid.View->verticalScrollBar()->setValue(scrolled);
}

bool TDispatchingFrame::JobOf(TDBGrid& grid, int row, QString* customerId, int* jobRef) const
{
    // The view row is mapped to the dataset row first, because the grid's sort and filter make the
    // two differ.
    const int datasetRow = grid.Model->DatasetRow(row);
    TDBQuery& list = grid.Model->Dataset();
    const int customer = list.FieldIndex(u"CustomerID"_s);
    const int job = list.FieldIndex(u"JobRef"_s);
    if (datasetRow < 0 || customer < 0 || job < 0)
        return false;
    *customerId = list.Row(datasetRow).at(customer).AsString();
    *jobRef = static_cast<int>(list.Row(datasetRow).at(job).AsInteger());
    return true;
}

void TDispatchingFrame::StampDispatchTimes()
{
    Guarded([this] {
        TDBQuery& statement = *FStatement;
        // Only rows with a driver and no time out are stamped, so a time out, once set, is left
        // alone by later stamps.
        statement.SetSql({u"update DispatchesToday set TimeOut =:SetTime"_s,
                          u"where DriverID <> '' and TimeOut Is Null"_s});
        // Only the time of day is passed, as a day fraction, with no date part.
        statement.ParamByName(u"SetTime"_s).SetAsDateTime(TimeOfDay());
        statement.ExecSql();
    });
}

void TDispatchingFrame::actRefreshClick()
{
    // Unlike the timer's tick, a manual refresh always runs, and it clears the busy flag that the
    // tick checks.
    FBusy = false;
    StampDispatchTimes();
    RefreshLists(false);
}

void TDispatchingFrame::edDispatchTimerTimer()
{
    // A skipped tick is dropped rather than deferred; the next tick runs as usual.
    if (FBusy)
        return;
    StampDispatchTimes();
    RefreshLists(false);
}

// ------------------------------------------------------------------------------------------
// Commands

void TDispatchingFrame::SendCoded(int code, const QString& text)
{
    Guarded([&] { Shell().Data().DBConnection.SendCodedMessage(code, text); });
}

void TDispatchingFrame::btnDispatchClick()
{
    StampDispatchTimes();
    SendCoded(DispatchJobsMessage, {});
}

void TDispatchingFrame::edAutoDispatchPropertiesChange()
{
    SendCoded(AutoDispatchMessage, edAutoDispatch->isChecked() ? u"TRUE"_s : u"FALSE"_s);
}

void TDispatchingFrame::ArchiveJobs()
{
    // Busy only for the question and the request; the board reopens no list here, so archived jobs
    // leave the completed list at the next refresh.
    const TBusyFlag busy(FBusy);
    if (Prompts().ConfirmYesNo(ArchiveQuestion()))
        SendCoded(ArchiveJobsMessage, {});
}

void TDispatchingFrame::UpdateJob(const QStringList& lines, const QString& timeParam,
                                  const QString& customerId, int jobRef)
{
    Guarded([&] {
        TDBQuery& statement = *FStatement;
        QStringList sql = lines;
        // The customer is quoted and the job is an integer, so both go straight into the text: ABC
        // and 42 give "where CustomerID = 'ABC' and JobRef = 42".
        sql << u"where CustomerID = %1 and JobRef = %2"_s.arg(QuotedSql(customerId)).arg(jobRef);
        statement.SetSql(sql);
        // An empty timeParam means the statement has no time to set, as in ResetJobToPending.
        if (!timeParam.isEmpty())
            statement.ParamByName(timeParam).SetAsDateTime(TimeOfDay());
        statement.ExecSql();
    });
}

void TDispatchingFrame::CancelJob(TDBGrid& grid, int row, bool ticked)
{
    QString customerId;
    int jobRef = 0;
    // Only a tick cancels; unticking a Cancelled box in these grids does nothing.
    if (!ticked || !JobOf(grid, row, &customerId, &jobRef))
        return;
    {
        // The flag covers the question, the update, the refresh and the dispatch request, keeping
        // timer ticks out the whole time.
        const TBusyFlag busy(FBusy);
        if (Prompts().ConfirmYesNo(CancelQuestion(customerId, jobRef))) {
            UpdateJob(
                {u"update DispatchesToday set Cancelled = True, TimeCancelled =:TimeCancel"_s},
                u"TimeCancel"_s, customerId, jobRef);
            // All five lists are reopened because the job moves out of its list into the cancelled
            // one.
            RefreshLists(true);
        }
        // The dispatch request goes out whether the answer was Yes or No.
        SendCoded(DispatchJobsMessage, {});
    }
}

void TDispatchingFrame::RestoreJob(int row)
{
    QString customerId;
    int jobRef = 0;
    if (!JobOf(*grdCancelled, row, &customerId, &jobRef))
        return;
    const TBusyFlag busy(FBusy);
    if (!Prompts().ConfirmYesNo(RestoreQuestion(customerId, jobRef)))
        return;
    // The job is first put back to pending, then priced again, then every list is reopened so that
    // it shows among the pending jobs.
    ResetJobToPending(customerId, jobRef);
    RepriceRestoredJob(jobRef);
    RefreshLists(true);
}

void TDispatchingFrame::ResetJobToPending(const QString& customerId, int jobRef)
{
    // Clears every cancel, driver, acknowledgement and delivery field and sets Status to 0. The
    // statement has no time parameter, hence the empty timeParam.
    UpdateJob({u"update DispatchesToday set CustomerCancelled = False, Cancelled = False, "
               "TimeCancelled = Null, InformedOfCancel = False, TimeInformed = Null, "
               "DriverID = '', TimeOut = Null, Status = 0"_s,
               u",JobAcknowledged = False, TimeAcknowledged = Null, JobDelivered = False, "
               "TimeDelivered = Null"_s},
              {}, customerId, jobRef);
}

void TDispatchingFrame::RepriceRestoredJob(int jobRef)
{
    // A job record on the board's own connection, loaded by job number and today's date.
    TJob job(RecordContext(), Shell().Data());
    job.SetConnection(&Shell().Data().DBConnection);
    job.JobRef = jobRef;
    // Today comes from the board's Clock, so a clock set by a test also picks the day.
    job.DateIn = DateNumber::FromDate(Clock().date());
    // A job of another day reads as an empty one: nothing to price or save.
    if (!job.Load() || job.JobRef != jobRef)
        return;
    // Pricing and saving run together under Guarded, so a failure in either is shown to the user.
    Guarded([&job] {
        job.CalculateCharge();
        job.Save();
    });
}

void TDispatchingFrame::RemoveDriver(TDBGrid& grid)
{
    const TBusyFlag busy(FBusy);
    // The question is asked before the current row is checked, so it appears even when no job is
    // current.
    if (!Prompts().ConfirmYesNo(RemoveDriverQuestion()))
        return;
    QString customerId;
    int jobRef = 0;
    const QModelIndex current = grid.View->currentIndex();
    if (!current.isValid() || !JobOf(grid, current.row(), &customerId, &jobRef))
        return;
    // Taking the driver off is the same reset as a restore, so acknowledgement and delivery are
    // cleared too; only the shown tab is reopened.
    ResetJobToPending(customerId, jobRef);
    RefreshLists(false);
}

void TDispatchingFrame::AcknowledgeJob(TDBGrid& grid, int row, bool ticked)
{
    QString customerId;
    int jobRef = 0;
    if (!ticked || !JobOf(grid, row, &customerId, &jobRef))
        return;
    // Sets Status 2 and the acknowledge time; all lists are reopened because the job's status
    // changed and another list may now show it.
    UpdateJob({u"update DispatchesToday set JobAcknowledged = True, TimeAcknowledged =:TimeAck, "
               "Status = 2"_s},
              u"TimeAck"_s, customerId, jobRef);
    RefreshLists(true);
}

void TDispatchingFrame::DeliverJob(TDBGrid& grid, int row, bool ticked)
{
    QString customerId;
    int jobRef = 0;
    if (!ticked || !JobOf(grid, row, &customerId, &jobRef))
        return;
    // Sets Status 3 and the delivery time, then reopens every list for the same reason as
    // acknowledging.
    UpdateJob({u"update DispatchesToday set JobDelivered = True, TimeDelivered =:TimeDelivered, "
               "Status = 3"_s},
              u"TimeDelivered"_s, customerId, jobRef);
    RefreshLists(true);
}

void TDispatchingFrame::DriverCloseUp(TDBGrid& grid)
{
    TDBGridModel& model = *grid.Model;
    if (model.EditingRow() < 0)
        return;
    // Outside the pending grid, picking no driver also sets Status to 0, in line with the reset in
    // ResetJobToPending.
    if (&grid != grdPending) {
        TDBQuery& list = model.Dataset();
        if (list.FieldByName(u"DriverID"_s).AsString().isEmpty())
            list.FieldByName(u"Status"_s).SetAsInteger(0);
    }
    // A successful post leaves the row as edited; the lists are reopened only after a refusal.
    if (model.PostRow())
        return;
    // Refused (another dispatcher changed the job meanwhile): show what the job is now.
    model.CancelRow();
    RefreshLists(true);
}

void TDispatchingFrame::ApplyDriverFilter()
{
    const QString key = TListField::Current(*edDriver).Key;
    for (TDBGrid* grid : Grids()) {
        // The same driver key filters every grid, including those on tabs not shown.
        if (key.isEmpty() || grid->Model->ColumnOf(u"DriverID"_s) < 0)
            grid->Model->ClearFilter();
        else
            grid->Model->SetFieldFilter(u"DriverID"_s, key);
    }
}

void TDispatchingFrame::OpenJobInCallLogging(TDBGrid& grid, const QModelIndex& index)
{
    QString customerId;
    int jobRef = 0;
    if (!index.isValid() || !JobOf(grid, index.row(), &customerId, &jobRef))
        return;
    // Uses the same dataset row that JobOf read, so DateIn belongs to the same job.
    const int datasetRow = grid.Model->DatasetRow(index.row());
    TDBQuery& list = grid.Model->Dataset();
    const double dateIn = list.Row(datasetRow).at(list.FieldIndex(u"DateIn"_s)).AsFloat();
    // Hands the shell's job search the job number and its DateIn as text in the short date format
    // of TBaseJob.
    Shell().ShowFoundJobs(
        {QString::number(jobRef), DateNumber::ToDate(dateIn).toString(TBaseJob::ShortDateFormat())},
        false);
}

QString TDispatchingFrame::DelStatusOf(TDBQuery& row) const
{
    // DateIn and TimeIn are read as day numbers and added inside DelStatus::Of. FWarningThreshold
    // is the value copied in Initialise, and Clock gives the current time.
    return DelStatus::Of(row.FieldByName(u"DateIn"_s).AsDateTime(),
                         row.FieldByName(u"TimeIn"_s).AsDateTime(),
                         row.FieldByName(u"Minutes"_s).AsFloat(), FWarningThreshold, Clock());
}
