#pragma once

#include "client/report/ReportDocument.h"
#include "protocol/ReportQuery.h"

#include <QByteArray>
#include <QString>

class TDBConnection;

// Why a stored layout could not be run: the reason and the line of the layout text it is
// on (0 when none applies).
struct TLayoutFault {
    QString Reason;
    int Line = 0;

    bool IsEmpty() const { return Reason.isEmpty(); }
    QString Text() const;
};

// Runs a stored report: reads the layout text, fetches its rows with the conditions applied
// (values bound as parameters) and lays out the pages.
namespace ReportRunner {

// False with `fault` set when the layout or the conditions are wrong; a failure of the
// server throws TDBError.
bool Run(TDBConnection& connection, const QByteArray& layout,
         const QList<TReportCondition>& conditions, TReportDocument* document, TLayoutFault* fault);

} // namespace ReportRunner
