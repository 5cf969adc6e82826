/*
 * Draws the analysis screen's two bar charts, revenue per week and the largest customers. Each
 * chart is built once by Build and refilled by Fill whenever Refresh gets new figures. Refresh
 * also keeps copies of the figures it was given, which Weeks and TopCustomers return. Render
 * paints both chart views into the upper and lower halves of one rectangle. Picture uses it for a
 * PNG and Print for a printed page. The prompts supply the printer setup and the file name, and
 * show any error.
 */
#include "client/analysis/AnalysisChart.h"

#include "client/ui/prompts/Named.h"
#include "client/ui/prompts/Prompts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// The legend is hidden because each chart holds a single bar set, whose name would add nothing.
QChartView* ChartView(const QString& name, QWidget* parent)
{
    auto* view = Named(new QChartView(parent), name);
    view->setRenderHint(QPainter::Antialiasing);
    view->chart()->legend()->hide();
    view->chart()->setMargins(QMargins(4, 4, 4, 4));
    view->setMinimumSize(240, 180);
    return view;
}

// One bar series with its category and value axes, made once and refilled by Refresh.
TChartParts Build(QChart& chart, QAbstractBarSeries* series, bool horizontal)
{
    // The chart ends up owning the set, series and axes: the series takes the set, and the chart
    // takes the series and axes. The pointers kept in TChartParts therefore stay valid as long as
    // the chart view does.
    TChartParts parts;
    parts.Set = new QBarSet(u"Charge"_s);
    parts.Set->setColor(QColor(51, 102, 153));
    series->append(parts.Set);
    chart.addSeries(series);
    parts.Categories = new QBarCategoryAxis;
    // Names and dates are the point of the chart: shown whole rather than cut to "...".
    parts.Categories->setTruncateLabels(false);
    parts.Values = new QValueAxis;
    parts.Values->setLabelFormat(u"$%.0f"_s);
    // For the horizontal series the categories go on the left and the values along the bottom; for
    // the vertical one it is the other way round.
    chart.addAxis(parts.Categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart.addAxis(parts.Values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // The series is scaled by these axes only once it is attached to them.
    series->attachAxis(parts.Categories);
    series->attachAxis(parts.Values);
    return parts;
}

void Fill(TChartParts& parts, const QStringList& names, const QList<double>& values)
{
    // Values and categories are cleared first, so a refill replaces the old bars rather than
    // adding to them.
    parts.Set->remove(0, parts.Set->count());
    parts.Categories->clear();
    parts.Categories->append(names);
    double largest = 0;
    for (double value : values) {
        *parts.Set << value;
        largest = std::max(largest, value);
    }
    // A range of 0 to 1 is used when no value is above zero, for example with no weeks or all
    // charges 0, so the axis never has an empty range. applyNiceNumbers then rounds the ends to
    // tidy tick values.
    parts.Values->setRange(0, largest > 0 ? largest : 1);
    parts.Values->applyNiceNumbers();
}
} // namespace

TAnalysisChart::TAnalysisChart(TPrompts& prompts, QWidget* parent)
    : QWidget(parent)
    , FPrompts(prompts)
{
    chWeeks = ChartView(u"chWeeks"_s, this);
    chWeeks->chart()->setTitle(u"Revenue per Week"_s);
    chCustomers = ChartView(u"chCustomers"_s, this);
    chCustomers->chart()->setTitle(u"Ten Largest Customers"_s);
    btnPrintChart = Named(new QPushButton(u"Print Chart"_s, this), u"btnPrintChart"_s);
    btnSaveChart = Named(new QPushButton(u"Save as PNG"_s, this), u"btnSaveChart"_s);
    // FWeekParts and FCustomerParts hold the pointers that Refresh refills later.
    FWeekParts = Build(*chWeeks->chart(), new QBarSeries, false);
    FCustomerParts = Build(*chCustomers->chart(), new QHorizontalBarSeries, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chWeeks, 1);
    layout->addWidget(chCustomers, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrintChart);
    buttons->addWidget(btnSaveChart);
    layout->addLayout(buttons);

    connect(btnPrintChart, &QPushButton::clicked, this, [this] { Print(); });
    connect(btnSaveChart, &QPushButton::clicked, this, [this] { SavePng(); });
    // An empty refresh gives both charts empty categories and a 0 to 1 value range before the
    // first Apply.
    Refresh({}, {});
}

QString TAnalysisChart::PngFilter()
{
    // Description and pattern pairs separated by "|", the form passed to SaveFileName.
    return u"PNG Images (*.png)|*.png|All Files (*.*)|*.*"_s;
}

void TAnalysisChart::Refresh(const QList<Analysis::TWeekRevenue>& weeks,
                             const QList<TCustomerRevenue>& top)
{
    FWeeks = weeks;
    FTop = top;
    QStringList names;
    QList<double> values;
    // A period of more than a year would repeat day and month.
    const bool longPeriod =
        !weeks.isEmpty() && weeks.constFirst().Start.daysTo(weeks.constLast().Start) > 357;
    for (const Analysis::TWeekRevenue& week : weeks) {
        names << week.Start.toString(longPeriod ? u"dd/MM/yy"_s : u"dd/MM"_s);
        values << week.Charge;
    }
    // More than six week labels are tilted 60 degrees; six or fewer stay level.
    FWeekParts.Categories->setLabelsAngle(weeks.size() > 6 ? -60 : 0);
    Fill(FWeekParts, names, values);
    // The largest customer at the top.
    names.clear();
    values.clear();
    // top is walked from its end, so its first entry becomes the last category of the horizontal
    // chart.
    for (auto it = top.crbegin(); it != top.crend(); ++it) {
        // The axis takes each name once: two customers of one name are told apart by id.
        const bool shared = std::count_if(top.cbegin(), top.cend(), [&](const auto& other) {
                                return other.Name == it->Name;
                            }) > 1;
        names << (shared ? u"%1 (%2)"_s.arg(it->Name, it->ID) : it->Name);
        values << it->Charge;
    }
    Fill(FCustomerParts, names, values);
}

void TAnalysisChart::Render(QPainter& painter, const QRectF& target) const
{
    // Each chart gets half the height, and the lower half starts where the upper one ends.
    const QRectF upper(target.left(), target.top(), target.width(), target.height() / 2);
    const QRectF lower(target.left(), upper.bottom(), target.width(), target.height() / 2);
    chWeeks->render(&painter, upper);
    chCustomers->render(&painter, lower);
}

QImage TAnalysisChart::Picture(const QSize& size) const
{
    // The white fill keeps any area the charts leave undrawn from being transparent in the saved
    // PNG.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

bool TAnalysisChart::Print()
{
    QPrinter printer;
    printer.setDocName(u"Kivo Analysis Chart"_s);
    // A cancelled setup returns false with nothing printed and no message.
    if (!FPrompts.PrintSetup(printer))
        return false;
    QPainter painter;
    if (!painter.begin(&printer)) {
        FPrompts.Error(u"The chart could not be printed."_s);
        return false;
    }
    // The painter starts at the printable area's corner; the charts keep a screen's shape.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Example: a page 4800 wide and 6600 tall is drawn 5760 high, so each chart is 4800 by 2880. A
    // wide page keeps its own height.
    const qreal height = std::min<qreal>(page.height(), page.width() * 1.2);
    Render(painter, QRectF(0, 0, page.width(), height));
    return painter.end();
}

bool TAnalysisChart::SavePng()
{
    QString fileName = FPrompts.SaveFileName(u"Save Chart"_s, {}, PngFilter());
    if (fileName.isEmpty())
        return false;
    // A name typed without a suffix gets ".png". A name with another suffix is still written as
    // PNG, because the format is given explicitly.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u".png"_s;
    // At least 640 by 720 pixels, otherwise the pane's width and twice the week chart's height. A
    // 500-wide pane with a 300-high week chart gives 640 by 720; a 900-wide one with a 500-high
    // chart gives 900 by 1000.
    const QSize size(std::max(width(), 640), std::max(chWeeks->height() * 2, 720));
    if (!Picture(size).save(fileName, "PNG")) {
        FPrompts.Error(u"The file %1 could not be written."_s.arg(fileName));
        return false;
    }
    return true;
}
