#pragma once

#include "client/people/BaseCustomer.h"
#include "client/people/CustomerUserList.h"

class ICustomerInvoiceViewer;
class ICustomerScreen;

// A customer as the customer screen edits it, shown through the screen's ICustomerScreen,
// with the user groups that may book for it and its invoices.
class TCustomer : public TBaseCustomer {
public:
    explicit TCustomer(TRecordContext context);
    ~TCustomer() override;

    void SetConnection(TDBConnection* connection) override;
    // Also points the user list at the customer.
    bool LoadById(const QString& id) override;
    // Fills the editors with change tracking held off.
    void ToScreen() override;
    void FromScreen() override;
    // Id and name are required.
    bool Validate() override;
    // As the base; a new customer's user list then acts on the saved id.
    bool Save() override;
    // Shows the customer's invoice in the preview, under the hourglass.
    void PreviewInvoice(int invoiceNo);

    // "%g": 25 shows as "25", 2.5 as "2.5".
    static QString WeightLimitText(double kilos);
    // 0 for an empty text or one that is no number.
    static double WeightLimitOf(const QString& text);

    TCustomerUserList UserList;
    // Not owned.
    ICustomerScreen* Screen = nullptr;
    ICustomerInvoiceViewer* InvoiceViewer = nullptr;
};
