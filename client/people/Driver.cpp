/*
 * Adds to the driver record its screen and a redemption-invoice preview built on first use from
 * the invoice context. SetInvoiceContext must therefore run before the first PreviewInvoice.
 */
#include "client/people/Driver.h"

#include "client/data/user/BusyScope.h"
#include "client/data/user/UserPrompts.h"
#include "client/invoicing/DriverInvoiceReport.h"
#include "client/people/DriverScreen.h"

using namespace Qt::Literals::StringLiterals;

TDriver::TDriver(TRecordContext context)
    : TBaseDriver(std::move(context))
{}

TDriver::~TDriver() = default;

void TDriver::ToScreen()
{
    if (Screen) {
        const TScreenLoading loading(*Screen);
        Screen->ShowDriver(*this);
    }
    // A new driver has no row to edit yet: it stays new until saved.
    if (Mode != TRecordMode::New)
        Mode = TRecordMode::Changed;
}

void TDriver::FromScreen()
{
    if (Screen)
        Screen->ReadDriver(*this);
}

bool TDriver::Validate()
{
    return !FirstName.isEmpty() && !LastName.isEmpty();
}

void TDriver::PreviewInvoice(int invoiceNo)
{
    const TBusyScope busy(Prompts());
    if (!DriverReport)
        DriverReport = std::make_unique<TDriverInvoiceReport>(FInvoiceContext, ID, 0);
    DriverReport->PersonID = ID;
    DriverReport->InvoiceNo = invoiceNo;
    // Cleared so that no date from an earlier preview carries over.
    DriverReport->InvoiceDate = {};
    DriverReport->Print(u"Screen"_s);
}
