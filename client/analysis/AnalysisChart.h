#pragma once

#include "client/analysis/AnalysisData.h"

#include <QWidget>

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QValueAxis;
class QPushButton;
class TPrompts;

// A customer's name and its total charge, for the largest customers' chart.
struct TCustomerRevenue {
    QString ID;
    QString Name;
    double Charge = 0;
    bool operator==(const TCustomerRevenue&) const = default;
};

// A chart's bars and axes.
struct TChartParts {
    QBarSet* Set = nullptr;
    QBarCategoryAxis* Categories = nullptr;
    QValueAxis* Values = nullptr;
};

// The chart pane of the analysis screen: revenue per week over the filtered period and the
// ten largest customers, refreshed by Apply; printed through the print dialog and saved as a
// PNG picture.
class TAnalysisChart : public QWidget {
    Q_OBJECT
public:
    explicit TAnalysisChart(TPrompts& prompts, QWidget* parent = nullptr);

    static QString PngFilter();

    void Refresh(const QList<Analysis::TWeekRevenue>& weeks, const QList<TCustomerRevenue>& top);
    const QList<Analysis::TWeekRevenue>& Weeks() const { return FWeeks; }
    const QList<TCustomerRevenue>& TopCustomers() const { return FTop; }

    // Both charts on one page, the page set up in the print dialog; false when cancelled.
    bool Print();
    // Both charts in one picture; false when cancelled or not written (the reason shown).
    bool SavePng();
    // Both charts drawn into a picture of the size.
    QImage Picture(const QSize& size) const;

    QChartView* chWeeks;
    QChartView* chCustomers;
    QPushButton* btnPrintChart;
    QPushButton* btnSaveChart;

private:
    void Render(QPainter& painter, const QRectF& target) const;

    TPrompts& FPrompts;
    TChartParts FWeekParts;
    TChartParts FCustomerParts;
    QList<Analysis::TWeekRevenue> FWeeks;
    QList<TCustomerRevenue> FTop;
};
