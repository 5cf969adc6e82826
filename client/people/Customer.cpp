/*
 * Adds three things to the customer record: its screen, its invoice preview and the list of user
 * groups that may book for it. That list's connection and CustomerID are kept in step with the
 * record's. Screen and viewer are optional: without them, showing and reading do nothing, and
 * previewing only shows the hourglass.
 */
#include "client/people/Customer.h"

#include "client/data/user/BusyScope.h"
#include "client/people/CustomerScreen.h"

#include <QLocale>

TCustomer::TCustomer(TRecordContext context)
    : TBaseCustomer(context)
    , UserList(context.Prompts)
{}

TCustomer::~TCustomer() = default;

void TCustomer::SetConnection(TDBConnection* connection)
{
    TBaseCustomer::SetConnection(connection);
    UserList.SetConnection(connection);
}

bool TCustomer::LoadById(const QString& id)
{
    const bool loaded = TBaseCustomer::LoadById(id);
    // Set even when the load failed, so the group list follows the requested id.
    UserList.CustomerID = id;
    return loaded;
}

void TCustomer::ToScreen()
{
    if (!Screen)
        return;
    const TScreenLoading loading(*Screen);
    Screen->ShowCustomer(*this);
}

void TCustomer::FromScreen()
{
    if (Screen)
        Screen->ReadCustomer(*this);
}

bool TCustomer::Validate()
{
    return !ID.isEmpty() && !CustomerName.isEmpty();
}

bool TCustomer::Save()
{
    if (!TBaseCustomer::Save())
        return false;
    // A new customer may only now have an id, numbered during the save.
    UserList.CustomerID = ID;
    return true;
}

void TCustomer::PreviewInvoice(int invoiceNo)
{
    const TBusyScope busy(Prompts());
    if (InvoiceViewer)
        InvoiceViewer->PreviewCustomerInvoice(ID, invoiceNo);
}

QString TCustomer::WeightLimitText(double kilos)
{
    // Fifteen significant digits: 12.5 gives "12.5" and 1e20 gives "1e+20".
    return QString::number(kilos, 'g', 15);
}

double TCustomer::WeightLimitOf(const QString& text)
{
    bool number = false;
    // The C locale always reads a dot as the decimal point, whatever the user's locale. " 2.5 "
    // gives 2.5, while "2,5" fails and gives 0.
    const double kilos = QLocale::c().toDouble(text.trimmed(), &number);
    return number ? kilos : 0;
}
