/*
 * Turns layout text into a report in four steps: parse the layout, build the statement from its
 * source and the conditions, run the statement with bound parameters, and lay out the pages from
 * the rows.
 */
#include "client/reportexplorer/ReportRunner.h"

#include "client/data/DBQuery.h"
#include "client/invoicing/QueryReportData.h"
#include "client/report/ReportEngine.h"
#include "client/report/ReportFile.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

QString TLayoutFault::Text() const
{
    return Line > 0 ? u"Line %1: %2"_s.arg(Line).arg(Reason) : Reason;
}

namespace ReportRunner {

// fault is written only when false is returned, and document only when true is.
bool Run(TDBConnection& connection, const QByteArray& layoutText,
         const QList<TReportCondition>& conditions, TReportDocument* document, TLayoutFault* fault)
{
    TReportLayout layout;
    TLayoutFault found;
    if (!ReportFile::Parse(layoutText, QString(), &layout, &found.Reason, &found.Line)) {
        *fault = found;
        return false;
    }
    TReportStatement statement;
    // A failed Build reports no line, so found.Line stays 0.
    if (!ReportQuery::Build(layout.Source, conditions, &statement, &found.Reason)) {
        *fault = found;
        return false;
    }
    TDBQuery query(&connection);
    // The statement text is passed one line per list entry.
    query.SetSql(statement.Sql.split(u'\n'));
    for (const TParam& param : statement.Params)
        query.ParamByName(param.Name).SetValue(param.Value);
    query.Open();
    *document = TReportEngine::Run(layout, TQueryReportData(query), QDateTime::currentDateTime());
    // The layout's own name is used when the engine gives the document none.
    if (document->Name.isEmpty())
        document->Name = layout.Name;
    return true;
}

} // namespace ReportRunner
