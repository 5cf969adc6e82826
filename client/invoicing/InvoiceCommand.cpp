/*
 * Prints one invoice, or all customer invoices of one date, to PDF from the command line. Run
 * parses the --print-invoice value, requires a PDF file, logs on, checks that the invoices exist,
 * then builds a customer or driver report and writes it. Each failure is caught, written to
 * errors, and gives exit code 1 instead of 0.
 */
#include "client/invoicing/InvoiceCommand.h"

#include "client/data/CommandLogOn.h"
#include "client/data/DBConnection.h"
#include "client/data/DBQuery.h"
#include "client/data/DBQueryError.h"
#include "client/invoicing/CustomerInvoiceReport.h"
#include "client/invoicing/DriverInvoiceReport.h"

#include <QTextStream>
#include <QTimer>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Carries a user-facing message as a std::runtime_error, so Run's runtime_error handler prints it.
struct TFailure : std::runtime_error {
    explicit TFailure(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

// What to print, from "customer:71446", "driver:502" or "customer-date:2026-03-31".
struct TChoice {
    bool Driver = false;
    int Number = 0;
    QDate Date;
};

TChoice ParseChoice(const QString& what)
{
    // section takes field 0 as the kind and everything after the first colon as the value:
    // "driver:502" gives "driver" and "502", while "driver:5:2" gives "5:2", which fails toInt.
    const QString kind = what.section(u':', 0, 0);
    const QString value = what.section(u':', 1);
    TChoice choice;
    bool ok = false;
    if (kind == u"customer"_s || kind == u"driver"_s) {
        choice.Driver = kind == u"driver"_s;
        choice.Number = value.toInt(&ok);
        // Zero and negative numbers are refused, so "customer:0" fails with the usage message.
        ok = ok && choice.Number > 0;
    } else if (kind == u"customer-date"_s) {
        // Only a yyyy-MM-dd date parses; an unknown kind leaves ok false and throws below.
        choice.Date = QDate::fromString(value, u"yyyy-MM-dd"_s);
        ok = choice.Date.isValid();
    }
    if (!ok)
        throw TFailure(u"--print-invoice takes customer:NUMBER, driver:NUMBER or "
                       "customer-date:yyyy-mm-dd, not \"%1\"."_s.arg(what));
    return choice;
}

// The invoices asked for must exist; the statement also fails when the user may not read
// invoices.
void CheckInvoicesExist(TDBConnection& connection, const TChoice& choice)
{
    TDBQuery query(&connection);
    // Driver always has a number here, since ParseChoice accepts a date only for customers.
    if (choice.Driver)
        query.SetSql(
            {u"select DriverInvoice from InvoicesDriver"_s, u"where DriverInvoice=:Number"_s});
    else if (choice.Number > 0)
        query.SetSql({u"select CustomerInvoice from InvoicesCustomer"_s,
                      u"where CustomerInvoice=:Number"_s});
    else
        query.SetSql({u"select CustomerInvoice from InvoicesCustomer"_s,
                      u"where InvoiceDate=:InvoiceDate"_s});
    if (choice.Number > 0)
        query.ParamByName(u"Number"_s).SetAsInteger(choice.Number);
    else
        query.ParamByName(u"InvoiceDate"_s).SetAsDate(choice.Date);
    query.Open();
    // One matching row is enough to go on.
    if (!query.IsEmpty())
        return;
    if (choice.Number > 0)
        throw TFailure(u"There is no %1 invoice %2."_s.arg(
            choice.Driver ? u"driver"_s : u"customer"_s, QString::number(choice.Number)));
    throw TFailure(
        u"There are no customer invoices dated %1."_s.arg(choice.Date.toString(u"dd/MM/yyyy"_s)));
}

} // namespace

int TInvoiceCommand::Run(QTextStream& errors) const
{
    try {
        const TChoice choice = ParseChoice(What);
        if (PdfFile.isEmpty())
            throw TFailure(u"--print-invoice needs --pdf FILE."_s);
        TDBConnection connection;
        CommandLogOn(connection, Connection, Tls, User, Password);
        // Checked before the report is built, so a missing invoice gives a clear message rather
        // than an empty PDF.
        CheckInvoicesExist(connection, choice);
        // Output stays null because PrintToPdf never uses it.
        const TInvoiceReportContext context{&connection, TFirmSettings::Read(SettingsPath),
                                            nullptr};
        std::unique_ptr<TBaseInvoiceReport> report;
        if (choice.Driver)
            report = std::make_unique<TDriverInvoiceReport>(context, QString(), choice.Number);
        else
            report = std::make_unique<TCustomerInvoiceReport>(context, QString(), choice.Number);
        // For a date choice Number is 0, so the date condition applies; for a number choice the
        // date is null and only the number restricts.
        report->InvoiceDate = choice.Date;
        report->PrintToPdf(PdfFile);
        // Reached only when the PDF was written; any throw skips straight to the handlers.
        connection.Deactivate();
        return 0;
    } catch (const TDBError& error) {
        errors << error.Message() << Qt::endl;
    } catch (const std::runtime_error& error) {
        errors << QString::fromUtf8(error.what()) << Qt::endl;
    }
    return 1;
}
