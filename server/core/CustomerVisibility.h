#pragma once

#include <QHash>
#include <QString>

class TDatabase;

// A user without "View All Customers" sees only the customers tied to his groups
// (CustomerUser), their jobs and their invoices. His statements read those tables through
// views that keep the other customers' rows out; the views filter by the user of the
// statement running at the moment (see TVisibleScope).
namespace CustomerVisibility {

// Creates the views and their filter function on a newly opened connection.
void Install(TDatabase& db);
// The tables a restricted statement reads through a view (lower-case name -> view).
const QHash<QString, QString>& Sources();
bool IsCustomerTable(const QString& table);
bool IsView(const QString& name);
// Whether the user's groups include the customer.
bool Visible(TDatabase& db, const QString& user, const QString& customerId);

} // namespace CustomerVisibility

// While it lives, the views show the customers of user.
class TVisibleScope {
public:
    TVisibleScope(TDatabase& db, const QString& user);
    ~TVisibleScope();
    TVisibleScope(const TVisibleScope&) = delete;
    TVisibleScope& operator=(const TVisibleScope&) = delete;

private:
    QString* FSlot;
    QString FPrevious;
};
