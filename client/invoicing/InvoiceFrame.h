#pragma once

#include "client/data/DBQuery.h"
#include "client/framework/BaseFrame.h"
#include "client/invoicing/BaseInvoiceReport.h"

#include <QDate>
#include <functional>
#include <memory>
#include <vector>

class IReportOutput;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateBox;

// Invoicing in one of two modes, fixed when the screen is set up from the main window's
// InvoiceMode: customer invoices or driver invoices (redemptions). It asks the server for a
// run of invoice generation, prints invoices and summaries of what was invoiced, and exports
// the customer invoices of one invoice date for the accounting package.
class TInvoiceFrame : public TBaseFrame {
    Q_OBJECT
public:
    enum class TMode {
        Customer = 0, // customer invoices, coded message 1001
        Driver = 1,   // driver invoices, coded message 1005
    };

    Q_INVOKABLE explicit TInvoiceFrame(IMainShell& shell, QWidget* parent = nullptr);
    ~TInvoiceFrame() override;

    static QString GenerateQuestion();
    static QString ExportedMessage();
    static QString ExportFilter();

    // Dates, mode names, lists and the invoice dates; the mode stays while the screen is open.
    void Initialise() override;
    // The screen edits no entry: New leaves it as it is.
    bool NewEntry() override { return true; }

    void GenerateBtnClick();
    void btnPrintClick();
    void btnTotalsClick();
    void btnExportClick();
    void edCustomer1PropertiesCloseUp();
    void edInvoiceDateEnter();

    // The five (customer) or three (driver) values of the generation request.
    TParamList GenerationParams() const;
    // The condition of the summary, from the summary section alone.
    QString SummaryFilter() const;
    QStringList SummarySql() const;
    // Replaces the list of invoice dates, latest first, limited by DateListFilter.
    void RefreshInvoiceDates();
    // The key of the entry a person list shows; empty when it shows none.
    static QString KeyOf(const QComboBox& list);

    // Today for the default dates; tests set another day before Initialise.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
    // Where previews and printing go; the program's windows unless a test sets its own.
    void SetReportOutput(IReportOutput* output) { FOutput = output; }

    TMode Mode = TMode::Customer;
    QString InvoiceTable;
    QString AmountField;
    QString InvoiceNoField;
    QString PersonIDField;
    QString PersonNameExpr;
    QString DateListFilter;

    QLabel* pnlPrinting;
    QLabel* lblPerson1;
    QComboBox* edCustomer1;
    QComboBox* edInvoiceDate;
    QLineEdit* edInvoiceNo;
    QComboBox* edPrintDevice;
    QPushButton* btnPrint;
    QPushButton* btnExport;
    QLabel* pnlSummaries;
    QLabel* lblPerson2;
    QComboBox* edCustomer2;
    TDateBox* edTotalStart;
    TDateBox* edTotalEnd;
    QComboBox* edPrintDevice2;
    QPushButton* btnTotals;
    QLabel* pnlGeneration;
    TDateBox* edStartDate;
    TDateBox* edEndDate;
    TDateBox* edAccountDate;
    QLabel* lblDueDate;
    TDateBox* edDueDate;
    QLabel* lblPerson;
    QComboBox* edCustomer;
    QPushButton* GenerateBtn;

    TDBQuery tbTotalReport;
    // The invoice documents printed so far; a preview may still show one.
    std::vector<std::unique_ptr<TBaseInvoiceReport>> Documents;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetModeNames();
    IReportOutput& Output();
    // The export's file: the dialog, the txt extension, the question before a new file.
    QString ChooseExportFile(const QDate& invoiceDate);
    void WriteExport(const QString& fileName, const QDate& invoiceDate);

    std::unique_ptr<IReportOutput> FWindows;
    IReportOutput* FOutput = nullptr;
    QString FExportFolder;
};
