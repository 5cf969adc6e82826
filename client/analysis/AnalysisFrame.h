#pragma once

#include "client/analysis/AnalysisModel.h"
#include "client/data/DBQuery.h"
#include "client/framework/BaseFrame.h"

#include <QDate>
#include <QFrame>
#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QSplitter;
class QTableView;
class QTreeView;
class TAnalysisChart;
class TAnalysisFooter;
class TDateBox;
class TSpreadsheetWriter;

// The jobs of one customer under its row of the analysis grid: the job level's table and its
// footer.
class TJobGrid : public QFrame {
    Q_OBJECT
public:
    TJobGrid(const TAnalysisJobs& jobs, QList<int> rows, QWidget* parent = nullptr);

    // The height that shows up to MaxRows rows without scrolling.
    int WantedHeight() const;
    static constexpr int MaxRows = 15;

    TJobModel* Model;
    QTableView* tvAnalysis;
    TAnalysisFooter* Footer;
};

// "Data Analysis": each customer's total charge and redemption over the archived jobs of a
// period, its jobs one level down. Customers are marked by hand or by a charge threshold;
// the marked ones get invoices generated (coded message 1001) or are exported to a
// spreadsheet. A double-click opens a job on the call logging screen. Beside the grid, charts
// of the revenue per week and of the ten largest customers.
class TAnalysisFrame : public TBaseFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAnalysisFrame(IMainShell& shell, QWidget* parent = nullptr);
    ~TAnalysisFrame() override;

    static QString NothingSelectedMessage();
    static QString ExportedQuestion();
    static QString ExportFilter();
    static QString SheetName();

    // Caption and the dates of this week; nothing is queried until Apply.
    void Initialise() override;
    // The screen edits no entry: New leaves it as it is.
    bool NewEntry() override { return true; }

    // Enables or disables every text, number and date box and button placed directly in the
    // panel.
    virtual void EnablePanelControls(QWidget* panel, bool enabled);

    void btnApplyClick();
    void btnSelectClick();
    void btnClearClick();
    void btnGenerateClick();
    void btnExportClick();
    // A double-click on a job of a customer's grid.
    void tvAnalysisDblClick(const TJobModel& jobs, int row);

    // The condition of the criteria group.
    QString BuildAnalysisFilter() const;
    // The marked customers' ids, each in apostrophes, in the order of the customer table.
    QStringList SelectedCustomerItems() const;
    // The five values of the generation request for the comma text of customers.
    TParamList GenerationParams(const QString& customers) const;
    // Writes the marked customers with their jobs and the Total row; the writer is open.
    void WriteExport(TSpreadsheetWriter& writer);

    // The job grid of a customer row of the grid, the row expanded; null when it has no jobs.
    TJobGrid* JobGrid(int customerRow);

    // Today for the default dates; tests set another day before Initialise.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    QGroupBox* pnlCriteria;
    TDateBox* edStartDate;
    TDateBox* edEndDate;
    QCheckBox* edIncludeInvoiced;
    QPushButton* btnApply;
    QGroupBox* pnlSelection;
    QDoubleSpinBox* edCharge;
    QPushButton* btnSelect;
    QPushButton* btnClear;
    QPushButton* btnExport;
    QGroupBox* pnlInvoice;
    TDateBox* edAccountDate;
    QPushButton* btnGenerate;
    QSplitter* pnlSplitter;
    QTreeView* grdAnalysis;
    TAnalysisFooter* tvCustomerFooter;
    TAnalysisChart* Chart;

    QString AnalysisFilter;
    TDBQuery tbCustomer;
    TDBQuery tbAnalysis;
    // The customer level: the in-memory table that holds the selection.
    TCustomerSelectionModel* tbCustomerSelection;
    TAnalysisJobs Jobs;

private:
    void BuildControls();
    void RunApply();
    void RefreshChart();
    void DropJobGrids();
    void ExportTo(const QString& fileName);
};
