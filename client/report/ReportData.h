#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows a report prints, read by field name. Dates come as QDate or QDateTime, numbers as
// double or integers, the rest as text; a missing or Null value is an invalid QVariant.
class IReportData {
public:
    virtual ~IReportData() = default;
    virtual int RowCount() const = 0;
    virtual QVariant Value(int row, const QString& field) const = 0;
};

// Rows held in memory, for layouts fed from anywhere but a query.
class TTableReportData : public IReportData {
public:
    explicit TTableReportData(QStringList fields)
        : FFields(std::move(fields))
    {}

    void AddRow(QVariantList values) { FRows.append(std::move(values)); }
    int RowCount() const override { return static_cast<int>(FRows.size()); }
    QVariant Value(int row, const QString& field) const override
    {
        const auto column = FFields.indexOf(field);
        return column < 0 ? QVariant() : FRows.at(row).value(column);
    }

private:
    QStringList FFields;
    QList<QVariantList> FRows;
};
