/*
 * Turns one customer's pricing exceptions into CSV text and back, lists what an import would
 * change, raises amounts by a percentage to the cent, and loads or replaces the stored rows. Read
 * splits the text with CsvRecords into records that keep their starting line, turns each into a
 * TException, gathers one error per problem and refuses a second row with the same Key. Changes
 * matches stored and imported exceptions by Key to describe additions, differences and removals.
 * TStore::Load reads the three exception tables in turn, and Replace deletes all three kinds for
 * the customer before inserting the given ones, all as one ExecBatch call.
 */
#include "client/customers/CustomerRates.h"

#include "client/data/DBConnection.h"
#include "client/data/DBQuery.h"

#include <QLocale>
#include <QMap>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace CustomerRates {

namespace {

// Columns per row, one for each name in Header; Read refuses a row with any other count.
constexpr int FieldCount = 8;

// Two decimals in the C locale, so the file always uses a dot whatever the user's locale, and
// Differences can compare amounts to the cent as text.
QString Money(double amount)
{
    return QLocale::c().toString(amount, 'f', 2);
}

QString ShownMoney(double amount)
{
    return u"$"_s + Money(amount);
}

// Quotes a field only when it holds a comma, quote or line break, doubling any quote inside: a"b
// is written as "a""b".
QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

// The records of the file, each with the number of the line it starts on; quoted fields may
// hold commas, quotes doubled and line breaks.
QList<std::pair<int, QStringList>> CsvRecords(const QString& text)
{
    QList<std::pair<int, QStringList>> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    // Set by a quote or a comma, so a line holding only "" or a comma still makes a record.
    bool fieldStarted = false;
    int line = 1;
    int recordLine = 1;
    const auto endRecord = [&] {
        // A line with nothing on it makes no record: "\n\n" gives none, while "," gives one record
        // of two empty fields.
        if (fieldStarted || !fields.isEmpty() || !field.isEmpty()) {
            fields << field;
            records.append({recordLine, fields});
        }
        fields.clear();
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote; a lone quote ends the quoting,
            // and any characters after it still join the same field.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Line breaks inside quotes are counted too, so the records after them report the
                // right starting line.
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
            fieldStarted = true;
        } else if (c == u'\r') {
            continue;
        } else if (c == u'\n') {
            endRecord();
            // The next record starts on the line after this break.
            recordLine = ++line;
        } else {
            field += c;
        }
    }
    // Keeps the last record when the text does not end with a line break.
    endRecord();
    return records;
}

// Case-insensitive match against the three KindName values, so "time frame" gives TimeFrame; any
// other text gives nullopt.
std::optional<TKind> KindOf(const QString& name)
{
    for (TKind kind : {TKind::Zone, TKind::Rate, TKind::TimeFrame})
        if (KindName(kind).compare(name, Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

// The entry of the list under that name, letter case aside; empty when there is none.
QString Listed(const QStringList& list, const QString& name)
{
    // Returns the list's own spelling, so an imported "north" is kept as the list writes it.
    for (const QString& entry : list)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

// The whole exception, for the Added and Removed lines: a zone exception shows its count, the
// other kinds their rate, redemption and flat rate.
QString Describe(const TException& exception)
{
    switch (exception.Kind) {
    case TKind::Zone:
        return u"zone exception %1 to %2: %3 zones"_s.arg(
            exception.OriginArea, exception.DestinationArea, QString::number(exception.Zones));
    case TKind::Rate:
    case TKind::TimeFrame:
        break;
    }
    QString text = exception.Kind == TKind::Rate
                       ? u"rate exception for %1 zones"_s.arg(exception.Zones)
                       : u"time frame exception %1"_s.arg(exception.TimeFrame);
    text += u": rate %1, redemption %2"_s.arg(ShownMoney(exception.Rate),
                                              ShownMoney(exception.Redemption));
    if (exception.FlatRate)
        text += u", flat rate"_s;
    return text;
}

// Only the part that tells one exception from another of the customer's: the two areas, the zone
// count or the time frame name.
QString KeyText(const TException& exception)
{
    switch (exception.Kind) {
    case TKind::Zone:
        return u"zone exception %1 to %2"_s.arg(exception.OriginArea, exception.DestinationArea);
    case TKind::Rate:
        return u"rate exception for %1 zones"_s.arg(exception.Zones);
    case TKind::TimeFrame:
        break;
    }
    return u"time frame exception %1"_s.arg(exception.TimeFrame);
}

QString Capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// "rate $12.50 to $13.75, flat rate yes to no" for the values that differ.
QString Differences(const TException& was, const TException& now)
{
    QStringList parts;
    // A zone exception's value is its zone count; for a rate exception Zones is part of the key
    // and never differs between matched rows, so it is not compared.
    if (was.Kind == TKind::Zone) {
        if (was.Zones != now.Zones)
            parts << u"zones %1 to %2"_s.arg(was.Zones).arg(now.Zones);
    } else {
        // Compared as two-decimal text, so 12.5 and 12.499999 (both "12.50") are not reported as a
        // change.
        if (Money(was.Rate) != Money(now.Rate))
            parts << u"rate %1 to %2"_s.arg(ShownMoney(was.Rate), ShownMoney(now.Rate));
        if (Money(was.Redemption) != Money(now.Redemption))
            parts << u"redemption %1 to %2"_s.arg(ShownMoney(was.Redemption),
                                                  ShownMoney(now.Redemption));
        if (was.FlatRate != now.FlatRate)
            parts << u"flat rate %1 to %2"_s.arg(was.FlatRate ? u"yes"_s : u"no"_s,
                                                 now.FlatRate ? u"yes"_s : u"no"_s);
    }
    return parts.join(u", "_s);
}

} // namespace

QString TException::Key() const
{
    // Lowercased, so rows differing only in letter case have the same key and count as one
    // exception.
    return KeyText(*this).toLower();
}

QString Header()
{
    return u"Kind,Origin Area,Destination Area,Zones,Time Frame,Rate,Redemption,Flat Rate"_s;
}

QString KindName(TKind kind)
{
    switch (kind) {
    case TKind::Zone:
        return u"Zone"_s;
    case TKind::Rate:
        return u"Rate"_s;
    case TKind::TimeFrame:
        break;
    }
    return u"Time Frame"_s;
}

QByteArray Write(const QList<TException>& exceptions)
{
    QStringList lines{Header()};
    for (const TException& e : exceptions) {
        const bool zone = e.Kind == TKind::Zone;
        // Fields that do not belong to the kind are written empty; Read ignores them for that
        // kind.
        const QStringList fields = {KindName(e.Kind),
                                    zone ? e.OriginArea : QString(),
                                    zone ? e.DestinationArea : QString(),
                                    e.Kind == TKind::TimeFrame ? QString()
                                                               : QString::number(e.Zones),
                                    e.Kind == TKind::TimeFrame ? e.TimeFrame : QString(),
                                    zone ? QString() : Money(e.Rate),
                                    zone ? QString() : Money(e.Redemption),
                                    zone ? QString() : (e.FlatRate ? u"Yes"_s : u"No"_s)};
        QStringList written;
        for (const QString& field : fields)
            written << CsvField(field);
        lines << written.join(u',');
    }
    // Every line, the last one included, ends with CR LF.
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

TRead Read(const QByteArray& file, const QStringList& areas, const QStringList& timeFrames)
{
    TRead read;
    const QList<std::pair<int, QStringList>> records = CsvRecords(QString::fromUtf8(file));
    // The header is compared after rejoining its fields with commas and trimming, so quoting any
    // of its names still passes; otherwise the read stops with this single error and no
    // exceptions.
    if (records.isEmpty() || records.constFirst().second.join(u',').trimmed() != Header()) {
        read.Errors << u"Line 1: the first line must be the header \"%1\"."_s.arg(Header());
        return read;
    }
    QMap<QString, int> keys; // key -> line, to find a second row for one exception
    // Starts at 1 to skip the header record.
    for (qsizetype r = 1; r < records.size(); ++r) {
        const auto& [line, fields] = records.at(r);
        const auto fail = [&read, line](const QString& reason) {
            read.Errors << u"Line %1: %2"_s.arg(line).arg(reason);
        };
        if (fields.size() != FieldCount) {
            fail(u"%1 fields expected, %2 found."_s.arg(FieldCount).arg(fields.size()));
            continue;
        }
        const auto field = [&fields](int index) { return fields.at(index).trimmed(); };
        const std::optional<TKind> kind = KindOf(field(0));
        if (!kind) {
            fail(u"unknown kind \"%1\" (Zone, Rate or Time Frame)."_s.arg(field(0)));
            continue;
        }
        TException e;
        e.Kind = *kind;
        bool good = true;
        // A leading $ is dropped and an empty field reads as 0: "$12.50" gives 12.5, "" gives 0,
        // and "12,50" fails in the C locale; a failure marks the row bad but later fields are
        // still checked, so one row can report several errors.
        const auto number = [&](int index, const QString& name, double& value) {
            QString text = field(index);
            if (text.startsWith(u'$'))
                text.remove(0, 1);
            bool ok = text.isEmpty();
            value = ok ? 0 : QLocale::c().toDouble(text, &ok);
            if (!ok) {
                fail(u"\"%1\" is not a number (%2)."_s.arg(field(index), name));
                good = false;
            }
        };
        if (e.Kind != TKind::TimeFrame) {
            double zones = 0;
            number(3, u"Zones"_s, zones);
            // Checked only when the number parsed: "2.5" and "-1" are refused, "3" is kept.
            if (good && (zones < 0 || zones != std::floor(zones))) {
                fail(u"\"%1\" is not a whole number of zones."_s.arg(field(3)));
                good = false;
            }
            e.Zones = static_cast<int>(zones);
        }
        if (e.Kind == TKind::Zone) {
            // Both areas are looked up, so a row with two unknown areas reports both.
            for (const auto& [index, target] :
                 {std::pair{1, &e.OriginArea}, std::pair{2, &e.DestinationArea}}) {
                *target = Listed(areas, field(index));
                if (target->isEmpty()) {
                    fail(u"unknown area \"%1\"."_s.arg(field(index)));
                    good = false;
                }
            }
        } else {
            number(5, u"Rate"_s, e.Rate);
            number(6, u"Redemption"_s, e.Redemption);
            const QString flat = field(7).toLower();
            // Yes, true or 1 set the flat rate; empty, no, false or 0 leave it false; anything
            // else is an error.
            if (flat == u"yes"_s || flat == u"true"_s || flat == u"1"_s) {
                e.FlatRate = true;
            } else if (!flat.isEmpty() && flat != u"no"_s && flat != u"false"_s && flat != u"0"_s) {
                fail(u"\"%1\" is not Yes or No (Flat Rate)."_s.arg(field(7)));
                good = false;
            }
        }
        if (e.Kind == TKind::TimeFrame) {
            e.TimeFrame = Listed(timeFrames, field(4));
            if (e.TimeFrame.isEmpty()) {
                fail(u"unknown time frame \"%1\"."_s.arg(field(4)));
                good = false;
            }
        }
        // A bad row is skipped but later rows are still read, so the user sees every error in the
        // file at once.
        if (!good)
            continue;
        if (keys.contains(e.Key())) {
            fail(u"a second row for the %1 of line %2."_s.arg(KeyText(e)).arg(keys.value(e.Key())));
            continue;
        }
        keys.insert(e.Key(), line);
        read.Exceptions << e;
    }
    return read;
}

QStringList Changes(const QList<TException>& stored, const QList<TException>& imported)
{
    QStringList changes;
    // Stored exceptions by key; each one matched by an import is removed, so whatever is left
    // afterwards was not imported and is listed as removed.
    QMap<QString, TException> before;
    for (const TException& e : stored)
        before.insert(e.Key(), e);
    // Added and changed lines come in file order, removed ones after them in key order.
    for (const TException& e : imported) {
        const auto found = before.constFind(e.Key());
        if (found == before.cend()) {
            changes << u"Added "_s + Describe(e);
            continue;
        }
        const QString differences = Differences(*found, e);
        if (!differences.isEmpty())
            changes << u"%1: %2"_s.arg(Capitalised(KeyText(e)), differences);
        before.remove(e.Key());
    }
    for (const TException& e : before)
        changes << u"Removed "_s + Describe(e);
    return changes;
}

double Raised(double amount, double percent)
{
    // In cents and hundredths of a percent, so that 4.565 is 4.57 and never 4.56.
    const qint64 cents = std::llround(amount * 100);
    const qint64 hundredths = std::llround(percent * 100);
    // 4.35 raised by 5%: 435 cents times 10500 is 4567500, plus 5000 and divided by 10000 is 457,
    // giving 4.57.
    const qint64 scaled = cents * (10000 + hundredths);
    // The division cuts toward zero, so adding or subtracting half first rounds halves away from
    // zero for negative amounts too.
    const qint64 rounded = (scaled >= 0 ? scaled + 5000 : scaled - 5000) / 10000;
    return static_cast<double>(rounded) / 100;
}

TStore::TStore(TDBConnection& connection, QString customerId)
    : FConnection(connection)
    , FCustomerId(std::move(customerId))
{}

QList<TException> TStore::Load() const
{
    QList<TException> exceptions;
    TDBQuery query(&FConnection);
    // One query is reused: closed, given the next SQL and reopened; rows are appended zones first,
    // then rates, then time frames.
    const auto read = [&](const QStringList& sql, const std::function<TException()>& row) {
        query.Close();
        query.SetSql(sql);
        query.ParamByName(u"CustomerID"_s).SetAsString(FCustomerId);
        query.Open();
        for (query.First(); !query.Eof(); query.Next())
            exceptions << row();
    };
    const auto text = [&query](const QString& name) { return query.FieldByName(name).AsString(); };
    const auto amount = [&query](const QString& name) { return query.FieldByName(name).AsFloat(); };
    read({u"select * from zoneexception where customerid=:CustomerID"_s,
          u"order by originarea,destinationarea"_s},
         [&] {
             // Positional fields: kind, origin area, destination area, zone count.
             return TException{TKind::Zone, text(u"OriginArea"_s), text(u"DestinationArea"_s),
                               static_cast<int>(query.FieldByName(u"Zones"_s).AsInteger())};
         });
    read({u"select * from rateexception where customerid=:CustomerID order by zones"_s}, [&] {
        TException e{TKind::Rate};
        e.Zones = static_cast<int>(query.FieldByName(u"Zones"_s).AsInteger());
        e.Rate = amount(u"RERate"_s);
        e.Redemption = amount(u"RERedemption"_s);
        e.FlatRate = query.FieldByName(u"REFlatRate"_s).AsBoolean();
        return e;
    });
    // The stored row holds the time frame's id; the join supplies its name, which is what the file
    // and Key use.
    read(
        {u"select tfe.*,tf.timeframe as TimeFrameName"_s,
         u"from timeframeexception tfe inner join timeframe tf on tfe.timeframeid=tf.timeframeid"_s,
         u"where customerid=:CustomerID order by tf.timeframe"_s},
        [&] {
            TException e{TKind::TimeFrame};
            e.TimeFrame = text(u"TimeFrameName"_s);
            e.Rate = amount(u"TFRate"_s);
            e.Redemption = amount(u"TFRedemption"_s);
            e.FlatRate = query.FieldByName(u"TFFlatRate"_s).AsBoolean();
            return e;
        });
    return exceptions;
}

void TStore::Replace(const QList<TException>& exceptions) const
{
    const auto in = [](const QString& name, const TValue& value) {
        return TParam{name, value, TParamDir::In};
    };
    const TParam customer = in(u"CustomerID"_s, TValue::Text(FCustomerId));
    QList<TProtocolClient::TStep> steps;
    // All three kinds are deleted before any insert, so an exception missing from the list is gone
    // and an empty list clears them all.
    for (const QString& table : {u"zoneexception"_s, u"rateexception"_s, u"timeframeexception"_s})
        steps.append({{u"delete from %1 where customerid=:CustomerID"_s.arg(table)}, {customer}});
    for (const TException& e : exceptions) {
        switch (e.Kind) {
        case TKind::Zone:
            steps.append(
                {{u"insert into zoneexception (customerid,originarea,destinationarea,zones)"_s,
                  u"values (:CustomerID,:Origin,:Destination,:Zones)"_s},
                 {customer, in(u"Origin"_s, TValue::Text(e.OriginArea)),
                  in(u"Destination"_s, TValue::Text(e.DestinationArea)),
                  in(u"Zones"_s, TValue::Int(e.Zones))}});
            break;
        case TKind::Rate:
            steps.append(
                {{u"insert into rateexception (customerid,zones,rerate,reredemption,reflatrate)"_s,
                  u"values (:CustomerID,:Zones,:Rate,:Redemption,:Flat)"_s},
                 {customer, in(u"Zones"_s, TValue::Int(e.Zones)),
                  in(u"Rate"_s, TValue::Float(e.Rate)),
                  in(u"Redemption"_s, TValue::Float(e.Redemption)),
                  in(u"Flat"_s, TValue::Bool(e.FlatRate))}});
            break;
        case TKind::TimeFrame:
            // The id is found by name in the select; when no time frame has that name, the select
            // yields no row and nothing is inserted for it.
            steps.append(
                {{u"insert into timeframeexception (customerid,timeframeid,tfrate,tfredemption,tfflatrate)"_s,
                  u"select :CustomerID,timeframeid,:Rate,:Redemption,:Flat from timeframe"_s,
                  u"where timeframe=:Name"_s},
                 {customer, in(u"Rate"_s, TValue::Float(e.Rate)),
                  in(u"Redemption"_s, TValue::Float(e.Redemption)),
                  in(u"Flat"_s, TValue::Bool(e.FlatRate)),
                  in(u"Name"_s, TValue::Text(e.TimeFrame))}});
            break;
        }
    }
    FConnection.ExecBatch(steps);
}

} // namespace CustomerRates
