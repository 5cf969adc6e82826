#pragma once

#include "protocol/ResultSet.h"

#include <QString>

class TCallContext;
class TStatement;

// OdbcDM.QuickSearch: jobs or customers found from one line of text. Customers rank by
// how well they match: the exact id first, then ids and names beginning with the text,
// then those containing it, each group by name; the answer is bounded by the server's
// QuickSearchLimit.
class TQuickSearch {
public:
    explicit TQuickSearch(TCallContext& context);

    // Fills the context's result with job rows (JobRef, DateIn, CustomerID, CustomerName,
    // SearchType "Job") or customer rows (CustomerID, CustomerName, SearchType "Customer").
    void Run();

private:
    QString EffectiveUser() const;
    QString UserCondition(const QString& customerColumn) const;
    TResultSet FindActiveCustomers() const;
    TResultSet FindAllCustomers() const;
    TResultSet FindCustomers(bool activeOnly) const;
    TResultSet FindJobsByRef() const;
    TResultSet FindJobsByCustomer() const;
    void BindCommon(TStatement& statement, bool byText) const;
    void BindLimit(TStatement& statement) const;

    TCallContext& FContext;
    QString FText;
    QString FFindType;
    QString FUser; // empty: every customer
    int FLimit;
};
