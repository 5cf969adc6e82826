#pragma once

#include "client/data/RecordScreen.h"

#include <QString>

class TBaseCustomer;

// The customer screen as TCustomer shows itself on it and reads it back, one editor per
// member, so a renamed editor or member is a compile error.
class ICustomerScreen : public virtual IRecordScreen {
public:
    virtual void ShowCustomer(const TBaseCustomer& customer) = 0;
    virtual void ReadCustomer(TBaseCustomer& customer) const = 0;
};

// Shows one of a customer's invoices; the customer screen supplies it, so that the record
// links no report.
class ICustomerInvoiceViewer {
public:
    virtual ~ICustomerInvoiceViewer() = default;
    virtual void PreviewCustomerInvoice(const QString& customerId, int invoiceNo) = 0;
};
