#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TDBQuery;

// The customer invoices of one invoice date as lines for the accounting package: a header,
// one line of 21 TAB-separated fields per job, an empty line between two link names. Jobs of
// customers without a link name are left out and their customers listed instead.
class TInvoiceExport {
public:
    static QString HeaderLine();
    // The statement of the jobs invoiced on a date (its parameter InvoiceDate), all customers'
    // or one's.
    static QStringList Sql(const QString& customerId);

    // Reads the open query's rows from the first.
    void Build(TDBQuery& jobs, const QString& accountCode);

    QStringList Lines;
    int RecordCount = 0;
    // The names of customers without a link name, each once (letter case aside), in the order
    // first met.
    QStringList Exceptions;

private:
    QString RecordLine(TDBQuery& jobs, const QString& accountCode) const;
};
