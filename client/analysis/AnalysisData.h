#pragma once

#include "client/xls/SpreadsheetWriter.h"
#include "protocol/ResultSet.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The figures of the analysis screen without its widgets: the filter and statements, the
// week, the job level's columns, the text and colour of a value, the export's cells and the
// chart series.
namespace Analysis {

// The condition both statements share; empty when there is none. Its spacing is the one the
// office's saved filters have always had ("  DateIn>=#04/11/2004# and ...").
QString Filter(const QDate& start, const QDate& end, bool includeInvoiced);
QStringList CustomerSql(const QString& filter);
QStringList JobSql(const QString& filter);

// The Sunday on or before the day.
QDate WeekStart(const QDate& day);

// Items joined by commas; an item holding a space, a control character, a double quote or a
// comma is put in double quotes with inner double quotes doubled.
QString CommaText(const QStringList& items);

// "$1,234.50", "-$5.00".
QString MoneyText(double amount);
// The text form of a value: dates dd/mm/yyyy, times hh:mm:ss, both when the value has both;
// a zero date or zero time part is left out; flags "True" or "False".
QString ValueText(const TValue& value);

// A visible column of the job level: the field and its caption.
struct TJobColumn {
    QString Field;
    QString Caption;
};
const QList<TJobColumn>& JobColumns();

// The text colour of a job row by its zones: red for 15, the exception colour for 100 or
// more, none (the grid's own) otherwise.
QColor ZonesColour(int zones);
QColor ExceptionColour();

// Writes one value the way the export writes every cell: nothing for an empty value, a number
// for a 32-bit integer (plain) or a floating-point value (currency), "True"/"False" for a flag,
// the text form for the rest; in dark red for a job of 15 zones. The length of the text form.
int WriteCell(TSpreadsheetWriter& writer, int row, int col, const TValue& value, bool darkRed);

// Revenue of the week beginning on a Sunday.
struct TWeekRevenue {
    QDate Start;
    double Charge = 0;
    bool operator==(const TWeekRevenue&) const = default;
};
// Each job's day and charge summed per week, with every week from the one of `first` to the
// one of `last` (either may be invalid: then the jobs' own first or last day) shown, empty
// weeks as 0.
QList<TWeekRevenue> RevenueByWeek(const QList<std::pair<QDate, double>>& jobs, const QDate& first,
                                  const QDate& last);

} // namespace Analysis
