/*
 * Builds an invoice query from PersonID, InvoiceNo and InvoiceDate, runs it through the form's
 * query and lays the rows out with the form's layout. BuildSql calls the virtual BuildSelect,
 * BuildWhere and AddOrderBy in that order into the shared SQL list, so subclasses supply the
 * statement while Render, Print and PrintToPdf stay common. Every Render rebuilds SQL from
 * scratch.
 */
#include "client/invoicing/BaseInvoiceReport.h"

#include "client/data/DBQuery.h"
#include "client/data/DBQueryError.h"
#include "client/data/SqlQuote.h"
#include "client/invoicing/QueryReportData.h"
#include "client/report/ReportEngine.h"
#include "client/report/ReportOutput.h"
#include "client/report/ReportPainter.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

// The base form has no layout or query, so Render throws until a subclass replaces FForm.
TBaseInvoiceReport::TBaseInvoiceReport(TInvoiceReportContext context, const QString& personId,
                                       int invoiceNo)
    : PersonID(personId)
    , InvoiceNo(invoiceNo)
    , FContext(std::move(context))
    , FForm(std::make_unique<TBaseInvoiceReportForm>())
{}

TBaseInvoiceReport::~TBaseInvoiceReport() = default;

QString TBaseInvoiceReport::BuildWhere()
{
    return {};
}

void TBaseInvoiceReport::BuildSelect()
{
    // Clearing here keeps repeated builds from stacking statements; overrides call this first and
    // then append.
    SQL.clear();
}

QString TBaseInvoiceReport::AddCondition(const QString& where, const QString& condition)
{
    // AddCondition("A=1", "B=2") gives "A=1 and B=2"; with an empty where it gives "B=2" alone.
    return where.isEmpty() ? condition : u"%1 and "_s.arg(where) + condition;
}

QString TBaseInvoiceReport::AddInvoiceConditions(QString where, const QString& table,
                                                 const QString& personColumn,
                                                 const QString& numberColumn) const
{
    // The person ID goes through QuotedSql; with table InvoicesCustomer and InvoiceNo 71446 the
    // number condition reads "InvoicesCustomer.CustomerInvoice=71446".
    if (!PersonID.isEmpty())
        where = AddCondition(where, u"%1.%2=%3"_s.arg(table, personColumn, QuotedSql(PersonID)));
    if (InvoiceNo > 0)
        where = AddCondition(where, u"%1.%2=%3"_s.arg(table, numberColumn).arg(InvoiceNo));
    // With a number the date is ignored, so the statement carries at most one parameter, the one
    // Render binds by position.
    if (InvoiceDate.isValid() && InvoiceNo == 0)
        where = AddCondition(where, u"%1.InvoiceDate=:InvoiceDate"_s.arg(table));
    return where;
}

QStringList TBaseInvoiceReport::BuildSql()
{
    BuildSelect();
    const QString where = BuildWhere();
    if (!where.isEmpty())
        SQL << u"where %1"_s.arg(where);
    AddOrderBy();
    return SQL;
}

TReportDocument TBaseInvoiceReport::Render()
{
    TDBQuery* query = FForm->GetDataSet();
    const TReportLayout* layout = FForm->GetReport();
    if (!query || !layout)
        throw TDBError(u"The invoice document has no layout."_s);
    // Closing and clearing first lets a query left open by an earlier run, or by a throw in the
    // engine, take the new statement.
    query->Close();
    query->ClearSql();
    query->SetSql(BuildSql());
    // Only the invoice date condition has a parameter.
    if (query->ParamCount() > 0)
        query->Param(0).SetAsDate(InvoiceDate);
    query->Open();
    const TReportDocument document =
        TReportEngine::Run(*layout, TQueryReportData(*query), QDateTime::currentDateTime());
    query->Close();
    return document;
}

void TBaseInvoiceReport::Print(const QString& device)
{
    const TReportDocument document = Render();
    // Render runs before this check, so a missing output is reported only after the query has
    // succeeded.
    if (!FContext.Output)
        throw TDBError(u"There is no preview window or printer to print on."_s);
    // Any device other than "Printer" goes to the preview.
    if (device == u"Printer"_s)
        FContext.Output->Print(document);
    else
        FContext.Output->Preview(document);
}

void TBaseInvoiceReport::PrintToPdf(const QString& fileName)
{
    QString error;
    // PrintToPdf never touches FContext.Output, so it works with a null output.
    if (!ReportPainter::WritePdf(Render(), fileName, &error))
        throw std::runtime_error(error.toStdString());
}
