#pragma once

#include "client/invoicing/BaseInvoiceReportForm.h"
#include "client/invoicing/FirmSettings.h"
#include "client/report/ReportDocument.h"

#include <QDate>
#include <QStringList>
#include <memory>

class IReportOutput;
class TDBConnection;

// What an invoice document needs of the program: the connection its query runs on, the firm
// it is made out by, and the preview window and printer ("Screen" and "Printer").
struct TInvoiceReportContext {
    TDBConnection* Connection = nullptr;
    TFirmSettings Firm = TFirmSettings::Demo();
    IReportOutput* Output = nullptr;
};

// An invoice document: selects the jobs of the invoices asked for (one person's, one number,
// one invoice date, or all) and lays them out one invoice per run of pages. Each print
// rebuilds the query from PersonID, InvoiceNo and InvoiceDate.
class TBaseInvoiceReport {
public:
    TBaseInvoiceReport(TInvoiceReportContext context, const QString& personId, int invoiceNo);
    virtual ~TBaseInvoiceReport();
    TBaseInvoiceReport(const TBaseInvoiceReport&) = delete;
    TBaseInvoiceReport& operator=(const TBaseInvoiceReport&) = delete;

    // The customer or driver; empty for all.
    QString PersonID;
    // The invoice; 0 for none.
    int InvoiceNo = 0;
    // The invoice date; a null date for none. Used only without an invoice number.
    QDate InvoiceDate;
    // The statement's lines as the last print built them.
    QStringList SQL;

    // "Screen" shows the preview window and returns at once; "Printer" prints on the printer
    // the user chooses. Errors of the query throw TDBError.
    void Print(const QString& device);
    // Writes the invoices into a PDF file. Throws TDBError for the query, std::runtime_error
    // when the file cannot be written.
    void PrintToPdf(const QString& fileName);
    // Builds and runs the query and lays out the pages.
    TReportDocument Render();
    // The statement as Print builds it, without running it.
    QStringList BuildSql();

    TBaseInvoiceReportForm& Form() { return *FForm; }

protected:
    // The condition for the where line; empty for none.
    virtual QString BuildWhere();
    virtual void AddOrderBy() {}
    virtual void BuildSelect();
    // `where` with `condition` appended, " and " between when `where` is not empty.
    static QString AddCondition(const QString& where, const QString& condition);
    // The person, number and date conditions on the invoice table, appended to `where`:
    // "Table.PersonColumn='…'", "Table.NumberColumn=…", "Table.InvoiceDate=:InvoiceDate" (the
    // date only without a number).
    QString AddInvoiceConditions(QString where, const QString& table, const QString& personColumn,
                                 const QString& numberColumn) const;

    TInvoiceReportContext FContext;
    std::unique_ptr<TBaseInvoiceReportForm> FForm;
};
