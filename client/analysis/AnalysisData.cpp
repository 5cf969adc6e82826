/*
 * Computes the analysis screen's figures without widgets. Filter makes the condition text that
 * CustomerSql and JobSql both put after "where". The text helpers turn values into the forms shown
 * in the grid and written by the export. RevenueByWeek sums job charges into Sunday-based weeks
 * for the chart. Apart from the constant column list and locale, the functions keep no state.
 */
#include "client/analysis/AnalysisData.h"

#include "protocol/DateNumber.h"

#include <QLocale>
#include <QMap>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace Analysis {

namespace {
// Month first, between # signs, the form the statements' date comparisons use.
QString JetDate(const QDate& date)
{
    return date.toString(u"#MM/dd/yyyy#"_s);
}

// The where clause is added only for a non-empty filter, and the tail, a group or order clause,
// always follows it.
QStringList WithFilter(QStringList sql, const QString& filter, const QString& tail)
{
    if (!filter.isEmpty())
        sql << u"where %1"_s.arg(filter);
    sql << tail;
    return sql;
}
} // namespace

// Each clause is formatted as "previous joiner clause", so the first one starts with two spaces
// from the empty previous text and joiner. With no valid dates and invoiced jobs excluded the
// result is "  CustomerInvoice is null". It is empty only when neither date is valid and invoiced
// jobs are included.
QString Filter(const QDate& start, const QDate& end, bool includeInvoiced)
{
    QString filter;
    QString joining;
    if (start.isValid()) {
        filter = u"%1 %2 DateIn>=%3"_s.arg(filter, joining, JetDate(start));
        joining = u"and"_s;
    }
    if (end.isValid()) {
        filter = u"%1 %2 DateIn<=%3"_s.arg(filter, joining, JetDate(end));
        joining = u"and"_s;
    }
    if (!includeInvoiced)
        filter = u"%1 %2 CustomerInvoice is null"_s.arg(filter, joining);
    return filter;
}

QStringList CustomerSql(const QString& filter)
{
    // RunApply reads these columns by position: 0 id, 1 name, 2 total charge, 3 total redemption.
    QStringList sql{u"select customer.customerid,customer.customername,sum(dispatchesold.charge) "
                    "as TotalCharge,sum(dispatchesold.redemption) as TotalRedemption"_s,
                    u"from customer left join dispatchesold on "
                    "customer.customerid=dispatchesold.customerid"_s};
    sql = WithFilter(sql, filter, u"group by customer.customerid,customer.customername"_s);
    sql << u"order by sum(dispatchesold.charge) desc"_s;
    return sql;
}

QStringList JobSql(const QString& filter)
{
    return WithFilter({u"select dispatchesold.*,timeframe.timeframe"_s,
                       u"from dispatchesold inner join timeframe on "
                       "dispatchesold.timeframeid=timeframe.timeframeid"_s},
                      filter, u"order by dispatchesold.customerid"_s);
}

QDate WeekStart(const QDate& day)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday). A Sunday therefore goes back 0 days and a
    // Wednesday goes back 3.
    return day.addDays(-(day.dayOfWeek() % 7));
}

QString CommaText(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items) {
        // Smith, J becomes "Smith, J" and a"b becomes "a""b", while 'A1' is left bare.
        const bool quoted = std::any_of(item.cbegin(), item.cend(), [](QChar c) {
            return c == u' ' || c == u'"' || c == u',' || c.category() == QChar::Other_Control;
        });
        out << (quoted ? u'"' + QString(item).replace(u"\""_s, u"\"\""_s) + u'"' : item);
    }
    return out.join(u',');
}

QString MoneyText(double amount)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 1234.5 gives "$1,234.50". -0.004 rounds to "0.00" and shows as "$0.00", without a minus
    // sign.
    const QString digits = english.toString(std::abs(amount), 'f', 2);
    return (amount < 0 && digits != u"0.00"_s ? u"-$"_s : u"$"_s) + digits;
}

QString ValueText(const TValue& value)
{
    if (value.IsNull())
        return {};
    switch (value.Type()) {
    case TFieldType::Bool:
        return value.AsBool() ? u"True"_s : u"False"_s;
    case TFieldType::DateTime: {
        const double days = value.AsFloat();
        const QDateTime moment = DateNumber::ToDateTime(days);
        // A whole-day part of 0 counts as no date and a midnight time as no time. Such a value
        // shows only its time, and a midnight value shows only its date. Zero itself shows its
        // date, because a value with neither part still gets the date.
        const bool hasDate = std::floor(days) != 0;
        const bool hasTime = moment.time() != QTime(0, 0);
        QStringList parts;
        if (hasDate || !hasTime)
            parts << moment.date().toString(u"dd/MM/yyyy"_s);
        if (hasTime)
            parts << moment.time().toString(u"HH:mm:ss"_s);
        return parts.join(u' ');
    }
    default:
        return value.AsString();
    }
}

const QList<TJobColumn>& JobColumns()
{
    static const QList<TJobColumn> columns = {
        {u"DateIn"_s, u"Date In"_s},
        {u"JobRef"_s, u"Job Ref"_s},
        {u"OriginAddress"_s, u"Origin"_s},
        {u"OriginArea"_s, u"Origin Area"_s},
        {u"DestinationAddress"_s, u"Destination"_s},
        {u"DestinationArea"_s, u"Destination Area"_s},
        {u"Zones"_s, u"Zones"_s},
        {u"Charge"_s, u"Charge"_s},
        {u"Redemption"_s, u"Redemption"_s},
        {u"DriverID"_s, u"Driver"_s},
        {u"TimeIn"_s, u"Time In"_s},
        {u"TimeOut"_s, u"Time Out"_s},
        {u"TimeAcknowledged"_s, u"Time Ack"_s},
        {u"TimeDelivered"_s, u"Time Delivered"_s},
        {u"CustomerRef"_s, u"Customer Ref"_s},
        {u"timeframe"_s, u"Time Frame"_s},
        {u"CustomerRef2"_s, u"Customer Order No"_s},
        {u"OriginContact"_s, u"Contact"_s},
    };
    return columns;
}

QColor ExceptionColour()
{
    // The same blue as the charts' bars.
    return QColor(51, 102, 153);
}

QColor ZonesColour(int zones)
{
    if (zones == 15)
        return QColor(Qt::red);
    if (zones >= 100)
        return ExceptionColour();
    // An invalid colour, meaning the row has no colour of its own.
    return {};
}

int WriteCell(TSpreadsheetWriter& writer, int row, int col, const TValue& value, bool darkRed)
{
    // Nothing is written for an empty value and 0 is returned, so it never widens a column.
    if (value.IsNull())
        return 0;
    const TCellFormat plain = darkRed ? TCellFormat::PlainDarkRed : TCellFormat::Plain;
    const TCellFormat currency = darkRed ? TCellFormat::CurrencyDarkRed : TCellFormat::Currency;
    switch (value.Type()) {
    case TFieldType::Int:
        writer.WriteNumber(row, col, double(value.AsInteger()), plain);
        // The returned length is that of the displayed text. For example, a Float of 1234.5
        // reports 9 for "$1,234.50", and the frame turns these lengths into column widths.
        return int(QString::number(value.AsInteger()).size());
    case TFieldType::Float:
        writer.WriteNumber(row, col, value.AsFloat(), currency);
        return int(MoneyText(value.AsFloat()).size());
    default: {
        const QString text = ValueText(value);
        writer.WriteText(row, col, text, plain);
        return int(text.size());
    }
    }
}

QList<TWeekRevenue> RevenueByWeek(const QList<std::pair<QDate, double>>& jobs, const QDate& first,
                                  const QDate& last)
{
    // Weeks are keyed by their Sunday. Both += and value() treat a missing week as 0.
    QMap<QDate, double> weeks;
    QDate from = first.isValid() ? WeekStart(first) : QDate();
    QDate to = last.isValid() ? WeekStart(last) : QDate();
    for (const auto& [day, charge] : jobs) {
        if (!day.isValid())
            continue;
        const QDate week = WeekStart(day);
        weeks[week] += charge;
        // A missing bound is taken from the earliest or latest job week. A given bound is kept
        // even when jobs fall outside it, and those jobs' weeks are then not listed.
        if (!first.isValid() && (!from.isValid() || week < from))
            from = week;
        if (!last.isValid() && (!to.isValid() || week > to))
            to = week;
    }
    QList<TWeekRevenue> revenue;
    // Nothing is listed when a bound is missing and no job carries a valid date.
    if (!from.isValid() || !to.isValid())
        return revenue;
    // Example: with no bounds, jobs in one week and in the week two weeks later give three
    // entries, the middle one 0.
    for (QDate week = from; week <= to; week = week.addDays(7))
        revenue.append({week, weeks.value(week)});
    return revenue;
}

} // namespace Analysis
