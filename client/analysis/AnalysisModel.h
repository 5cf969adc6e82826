#pragma once

#include "protocol/ResultSet.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <functional>

// One row of the customer level (tbCustomerSelection): the customer's totals over the jobs in
// the filter and whether it is marked. TableOrder is its place in the table as filled (highest
// total charge first), whatever order the grid shows.
struct TCustomerSelectionRow {
    QString CustomerID;
    QString CustomerName;
    TValue TotalCharge;
    TValue TotalRedemption;
    bool Selected = false;
    int TableOrder = 0;
};

// The archived jobs of the filter (tbAnalysis), as fetched, with their rows grouped by
// customer.
class TAnalysisJobs {
public:
    void Reset(QList<TColumn> columns, QList<TRow> rows);
    void Clear() { Reset({}, {}); }

    const QList<TColumn>& Columns() const { return FColumns; }
    const QList<TRow>& Rows() const { return FRows; }
    // Letter case aside; -1 when absent.
    int FieldIndex(const QString& name) const;
    TValue Value(int row, const QString& field) const;
    // The rows of a customer, in fetched order.
    QList<int> RowsOf(const QString& customerId) const;

private:
    QList<TColumn> FColumns;
    QList<TRow> FRows;
    QHash<QString, QList<int>> FByCustomer;
};

// The customer level of the analysis grid as a tree: the customers at the top, and under a
// customer that has jobs one row that holds its job grid. Columns "ID", "Customer", "Total
// Charge", "Total Redemption" and "Select", the box being the only thing to edit.
class TCustomerSelectionModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumnIndex { ColID, ColCustomer, ColTotalCharge, ColTotalRedemption, ColSelect };
    static constexpr int ColumnCount = 5;

    explicit TCustomerSelectionModel(QObject* parent = nullptr);

    // Empties the table and fills it; `jobCounts` tells which customers can be expanded.
    void Reset(QList<TCustomerSelectionRow> rows, QHash<QString, int> jobCounts);
    bool Open() const { return FOpen; }

    const QList<TCustomerSelectionRow>& Rows() const { return FRows; }
    const TCustomerSelectionRow& Row(int row) const { return FRows.at(row); }
    void SetSelected(int row, bool selected);
    int JobCount(int row) const;
    // The value of a column as the table holds it (ID and Customer as text).
    TValue Value(int row, int column) const;

    // The footer's sums over every customer of the table; 0 when none has a value.
    double Sum(int column) const;
    QString FooterText(int column) const;

    static bool IsDetail(const QModelIndex& index) { return index.internalId() != 0; }
    // The row holding a customer's job grid; invalid when it has no jobs.
    QModelIndex DetailIndex(int customerRow) const;
    // The height the job grid's row needs, asked of the screen.
    std::function<int(int customerRow)> DetailHeight;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QList<TCustomerSelectionRow> FRows;
    QHash<QString, int> FJobCounts;
    bool FOpen = false;
};

// The jobs of one customer (the job level, read only): the visible columns in their order,
// then every other column of the job, hidden by the view. Rows are coloured by their zones;
// shown by date and time in unless the user sorts on a column.
class TJobModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TJobModel(const TAnalysisJobs& jobs, QList<int> rows, QObject* parent = nullptr);

    static int VisibleColumns();
    QString FieldName(int column) const;
    // The job shown in the grid row, as a row of TAnalysisJobs.
    int JobRow(int row) const { return FRows.at(row); }
    TValue Value(int row, int column) const;
    TValue Value(int row, const QString& field) const;
    int Zones(int row) const;

    // "$#,##0.00" under Charge and Redemption, "0 Jobs" under Job Ref.
    QString FooterText(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Date in, then time in.
    void SortByArrival();

private:
    const TAnalysisJobs& FJobs;
    QList<int> FRows;
    QList<int> FFields; // the jobs' column behind each column here
};
