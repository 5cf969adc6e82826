#pragma once

#include "client/report/ReportData.h"

class TDBQuery;

// An open dataset's rows for the report engine; date-time columns come as QDateTime.
class TQueryReportData : public IReportData {
public:
    explicit TQueryReportData(const TDBQuery& query)
        : FQuery(query)
    {}

    int RowCount() const override;
    QVariant Value(int row, const QString& field) const override;

private:
    const TDBQuery& FQuery;
};
