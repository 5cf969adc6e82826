#pragma once

#include "client/framework/BaseFrame.h"
#include "client/framework/DBGridModel.h"

#include <QDateTime>
#include <QList>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTimer;
class TDBGrid;
class TDBGridView;
class TDBQuery;

// The dispatch board: every live job of the day in five lists on three tabs (pending and
// dispatched, in progress and cancelled, completed). Dispatchers allocate drivers, dispatch,
// acknowledge, deliver, cancel and restore jobs, take drivers off jobs, switch the server's
// automatic dispatching and have completed jobs archived. The lists are reopened on a timer,
// on F5 and on a change of tab; the current job and the scroll position stay where they were.
class TDispatchingFrame : public TBaseFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDispatchingFrame(IMainShell& shell, QWidget* parent = nullptr);
    ~TDispatchingFrame() override;

    static QString AllDrivers();
    // Where the grid layouts are kept in the user's settings store.
    static QString LayoutKey();
    static QString CancelQuestion(const QString& customerId, int jobRef);
    static QString RestoreQuestion(const QString& customerId, int jobRef);
    static QString RemoveDriverQuestion();
    static QString ArchiveQuestion();
    // Coded messages the board sends.
    static constexpr int ArchiveJobsMessage = 1004;
    static constexpr int DispatchJobsMessage = 1007;
    static constexpr int AutoDispatchMessage = 1009;

    void Initialise() override;
    // The board has nothing to save.
    bool SaveEntry() override;
    // Stores the five grid layouts; the board asks nothing itself.
    bool CloseQuery() override;
    // F5 refreshes.
    void FrameKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift) override;

    // Reopens all five lists, or only those of the tab shown. A list whose row is being
    // edited is left as it is, so a refresh never throws away the dispatcher's typing.
    void RefreshLists(bool all);
    // Gives every job with a driver and no time out the current time as its time out.
    void StampDispatchTimes();
    // The Refresh button and F5; the timer's tick, which does nothing while a question or its
    // update is under way.
    void actRefreshClick();
    void edDispatchTimerTimer();
    void btnDispatchClick();
    void edAutoDispatchPropertiesChange();
    void ArchiveJobs();
    void CancelJob(TDBGrid& grid, int row, bool ticked);
    void RestoreJob(int row);
    void AcknowledgeJob(TDBGrid& grid, int row, bool ticked);
    void DeliverJob(TDBGrid& grid, int row, bool ticked);
    // Delete released in the dispatched, in-progress or completed grid.
    void RemoveDriver(TDBGrid& grid);
    // The driver drop-down closed in the grid.
    void DriverCloseUp(TDBGrid& grid);
    void ApplyDriverFilter();
    void OpenJobInCallLogging(TDBGrid& grid, const QModelIndex& index);
    // The job's status against its allotted time, by the options' warning threshold.
    QString DelStatusOf(TDBQuery& row) const;

    bool Busy() const { return FBusy; }
    QList<TDBGrid*> Grids() const;

    // The time the board works with; the workstation's clock unless a test sets another.
    std::function<QDateTime()> Clock;

    QComboBox* edDriver = nullptr;
    QTabWidget* DispatchControl = nullptr;
    QAction* actRefresh = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnDispatch = nullptr;
    QCheckBox* edAutoDispatch = nullptr;
    QPushButton* edArchiveJobs = nullptr;
    QTimer* edDispatchTimer = nullptr;
    TDBGrid* grdPending = nullptr;
    TDBGrid* grdDispatched = nullptr;
    TDBGrid* grdProgress = nullptr;
    TDBGrid* grdCancelled = nullptr;
    TDBGrid* grdCompleted = nullptr;
    TDBGridView* tvPending = nullptr;
    TDBGridView* tvDispatched = nullptr;
    TDBGridView* tvProgress = nullptr;
    TDBGridView* tvCancelled = nullptr;
    TDBGridView* tvCompleted = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout and columns (DispatchingLayout.cpp).
    void BuildControls();
    QWidget* BuildPendingTab();
    QWidget* BuildProgressTab();
    QWidget* BuildCompletedTab();
    TDBGrid* MakeGrid(TDBQuery& list, const QString& viewName, const QList<TDBGridColumn>& columns);
    void AddHiddenFields();
    void BindGrids();
    TRowStyle CancelledStyle() const;
    TRowStyle DispatchedStyle(int datasetRow) const;
    TRowStyle ProgressStyle(int datasetRow) const;

    // Handlers (DispatchingFrame.cpp).
    void ReopenList(TDBGrid& grid);
    void FillDriverFilter();
    // Runs a statement keyed by the customer and job of the grid's row, with a time parameter.
    void UpdateJob(const QStringList& lines, const QString& timeParam, const QString& customerId,
                   int jobRef);
    void ResetJobToPending(const QString& customerId, int jobRef);
    void RepriceRestoredJob(int jobRef);
    void SendCoded(int code, const QString& text);
    double TimeOfDay() const;
    // The customer and job of a grid row; false when the row has none.
    bool JobOf(TDBGrid& grid, int row, QString* customerId, int* jobRef) const;

    // The board's own statements, apart from the shared datasets other screens keep open.
    std::unique_ptr<TDBQuery> FStatement;
    bool FBusy = false;
    QColor FDueColour;
    QColor FOverDueColour;
    double FWarningThreshold = 80;
};
