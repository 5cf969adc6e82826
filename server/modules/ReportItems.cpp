/*
 * Handles the report explorer's coded messages 1008, 5001, 5002, 5006 and 5007. Handlers read
 * their arguments by position from the call context. The item handlers first turn argument 0 into
 * an item id and load that rbItem row, which throws when the id is not a number or names no item.
 * The two store handlers each upsert one row in their own transaction and report one row affected.
 * MergeData builds a statement from the item's saved template and filters, runs it, and returns
 * the rows as a CSV file named after the item.
 */
#include "server/modules/ReportItems.h"

#include "protocol/DateNumber.h"
#include "protocol/ReportQuery.h"
#include "server/core/CallContext.h"
#include "server/core/ClientSession.h"
#include "server/core/ModuleRegistry.h"
#include "server/core/Server.h"
#include "server/core/ServerLog.h"
#include "server/core/SqlRunner.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace {
// The one row of rbFilterStructure that 1008 writes.
constexpr int FilterStructureRow = 1;

// The Modified columns are stamped with the local date and time as a day number.
double Now()
{
    return DateNumber::FromDateTime(QDateTime::currentDateTime());
}

int ItemIdOf(TCallContext& context)
{
    // Null, or text that is not a whole number after trimming, is refused with an error naming the
    // value. For example, " 12 " gives 12.
    const TValue& id = context.At(0);
    bool ok = false;
    const int itemId = id.AsString().trimmed().toInt(&ok);
    if (id.IsNull() || !ok)
        throw TDbError(u"A report item is named by its id, not '%1'"_s.arg(id.AsString()));
    return itemId;
}

struct TItem {
    QString Name;
    QByteArray Template;
    QString Filters;
};

// Throws when no row has the id, so a caller may use it only as an existence check.
TItem LoadItem(TDatabase& db, int itemId)
{
    TStatement item(db, u"select Name, Template, Filters from rbItem where ItemId = ?"_s);
    item.Bind(1, TValue::Int(itemId));
    if (!item.Step())
        throw TDbError(u"There is no report item %1"_s.arg(itemId));
    return {item.Text(0), item.Value(1).AsBlob(), item.Text(2)};
}

// 1008: "&Filter Structure" sends the structure's text lines as a blob.
void StoreFilterStructure(TCallContext& context, const TCodedRequest&)
{
    const TValue& structure = context.At(0);
    TTransaction transaction(context.Db());
    TStatement store(context.Db(),
                     u"insert into rbFilterStructure (Id, Structure, Modified)"
                     " values (?, ?, ?) on conflict (Id) do update set"
                     " Structure = excluded.Structure, Modified = excluded.Modified"_s);
    // Every call writes row 1, so each structure replaces the one before it.
    store.Bind(1, TValue::Int(FilterStructureRow));
    // A blob argument is stored as it came. Any other value is stored as the UTF-8 bytes of its
    // text.
    store.Bind(2,
               TValue::Blob(structure.Type() == TFieldType::Blob ? structure.AsBlob()
                                                                 : structure.AsString().toUtf8()));
    store.Bind(3, TValue::DateTime(Now()));
    store.Execute();
    transaction.Commit();
    context.Result().RowsAffected = 1;
}

// 5001: the client waits for this answer; it names the item back.
void ItemSelected(TCallContext& context, const TCodedRequest&)
{
    const int itemId = ItemIdOf(context);
    const TItem item = LoadItem(context.Db(), itemId);
    // The id and the item's name go back as the out values FastAdd0 and FastAdd1.
    context.SetOut(u"FastAdd0"_s, TValue::Int(itemId));
    context.SetOut(u"FastAdd1"_s, TValue::Text(item.Name));
}

// 5002: "Load Filters" sends the master and filter structures the filters were made with.
void StoreItemStructures(TCallContext& context, const TCodedRequest&)
{
    const int itemId = ItemIdOf(context);
    // Loaded only so that a missing item throws before anything is written.
    LoadItem(context.Db(), itemId);
    TTransaction transaction(context.Db());
    TStatement store(
        context.Db(),
        u"insert into rbItemStructure (ItemId, MasterStructure, FilterStructure, Modified)"
        " values (?, ?, ?, ?) on conflict (ItemId) do update set MasterStructure ="
        " excluded.MasterStructure, FilterStructure = excluded.FilterStructure,"
        " Modified = excluded.Modified"_s);
    store.Bind(1, TValue::Int(itemId));
    // Arguments 1 and 2 are stored as memo text, master structure first, then filter structure.
    store.Bind(2, TValue::Memo(context.At(1).AsString()));
    store.Bind(3, TValue::Memo(context.At(2).AsString()));
    store.Bind(4, TValue::DateTime(Now()));
    store.Execute();
    transaction.Commit();
    context.Result().RowsAffected = 1;
}

// 5006: the explorer has opened; nothing to prepare, the answer acknowledges it.
void ExplorerOpened(TCallContext& context, const TCodedRequest&)
{
    ServerLog::Info(u"%1 opened the report explorer"_s.arg(context.Session().UserName()));
    // Zero rows affected is the whole answer.
    context.Result().RowsAffected = 0;
}

QString CsvCell(const TValue& value)
{
    QString text;
    // A null becomes an empty, unquoted cell.
    if (value.IsNull())
        return text;
    if (value.Type() == TFieldType::DateTime) {
        const QDateTime when = DateNumber::ToDateTime(value.AsFloat());
        // A value at midnight prints only the day, as dd/MM/yyyy. Any other time adds hh:mm:ss.
        text = when.time() == QTime(0, 0) ? when.date().toString(u"dd/MM/yyyy"_s)
                                          : when.toString(u"dd/MM/yyyy hh:mm:ss"_s);
    } else if (value.Type() == TFieldType::Bool) {
        // Bools print as True or False rather than as numbers.
        text = value.AsBool() ? u"True"_s : u"False"_s;
    } else {
        text = value.AsString();
    }
    // A cell with a quote, comma or line break is quoted and its own quotes are doubled. For
    // example, He said "hi" becomes "He said ""hi""".
    if (text.contains(u'"') || text.contains(u',') || text.contains(u'\n') ||
        text.contains(u'\r')) {
        text.replace(u"\""_s, u"\"\""_s);
        text = u'"' + text + u'"';
    }
    return text;
}

// A header line of column names comes first, then one line per row. Every line, the last included,
// ends with CR LF.
QString Csv(const TResultSet& rows)
{
    QStringList lines;
    QStringList header;
    for (const TColumn& column : rows.Columns)
        header << CsvCell(TValue::Text(column.Name));
    lines << header.join(u',');
    for (const TRow& row : rows.Rows) {
        QStringList cells;
        for (const TValue& value : row)
            cells << CsvCell(value);
        lines << cells.join(u',');
    }
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// 5007: the report's rows with its saved filters, as CSV for a word processor's mail merge.
// The statement runs under the caller's own rights, as if he had sent it.
void MergeData(TCallContext& context, const TCodedRequest&)
{
    const int itemId = ItemIdOf(context);
    const TItem item = LoadItem(context.Db(), itemId);
    TReportSource source;
    QList<TReportCondition> conditions;
    TReportStatement statement;
    QString error;
    // The three steps run in order and stop at the first failure. That failure's message goes into
    // the thrown error.
    if (!ReportQuery::SourceOfLayout(item.Template, &source, &error) ||
        !ReportQuery::ParseConditions(item.Filters, &conditions, &error) ||
        !ReportQuery::Build(source, conditions, &statement, &error))
        throw TDbError(u"The report %1 cannot be merged: %2"_s.arg(item.Name, error));
    TSqlRunner runner(context.Db(), context.Session().Rights());
    // The runner binds statement.Params into the built SQL.
    const TResultSet rows = runner.Fetch(statement.Sql, statement.Params);
    ServerLog::Info(u"%1 took the merge data of report %2 (%3 rows)"_s
                        .arg(context.Session().UserName(), item.Name)
                        .arg(rows.Rows.size()));
    TResultSet& result = context.Result();
    // The answer is a single row: the item's name plus .csv, and the whole CSV as memo text.
    result.Columns = {{u"FileName"_s, TFieldType::Text, 64}, {u"Data"_s, TFieldType::Memo, 0}};
    result.Rows = {{TValue::Text(item.Name + u".csv"_s), TValue::Memo(Csv(rows))}};
}
} // namespace

void RegisterReportItems(TServer& server)
{
    auto& registry = server.Registry();
    // Each code is registered with its own handler. The handlers ignore the coded request itself
    // and read only the context.
    registry.AddCoded(1008, StoreFilterStructure);
    registry.AddCoded(5001, ItemSelected);
    registry.AddCoded(5002, StoreItemStructures);
    registry.AddCoded(5006, ExplorerOpened);
    registry.AddCoded(5007, MergeData);
}
