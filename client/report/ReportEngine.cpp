/*
 * Lays out one report in a single pass. TLayoutRun walks the rows in runs of equal group value and
 * places bands at a running vertical position FY, opening a new page when a band would pass the
 * space kept above the page footer. Each page records its group number in FPageGroup. Page-number
 * items are only remembered while placing and are filled once all pages exist, because the page
 * totals are known last. TReportEngine::Run builds a fresh TLayoutRun per call, so nothing carries
 * over between reports.
 */
#include "client/report/ReportEngine.h"

#include "client/report/ReportFormat.h"
#include "client/report/ReportMetrics.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

using TKind = TReportElementKind;

bool IsText(TKind kind)
{
    // Every kind except lines and images carries text, so only these can grow with their wrapped
    // text.
    return kind != TKind::Line && kind != TKind::DoubleLine && kind != TKind::Image;
}

class TLayoutRun {
public:
    TLayoutRun(const TReportLayout& layout, const IReportData& data, const QDateTime& printed)
        : FLayout(layout)
        , FData(data)
        , FPrinted(printed)
        , FPageSize(layout.PageSizeMm())
    {
        FDocument.Name = layout.Name;
        FDocument.Orientation = layout.Orientation;
        const TReportBand* footer = layout.Band(TReportBandKind::PageFooter);
        // The footer's height is kept free at the bottom of every page; 0 when the layout has no
        // page footer.
        FFooterHeight = footer ? footer->Height : 0;
    }

    TReportDocument Run()
    {
        const int rows = FData.RowCount();
        if (rows == 0) {
            // With no rows no band is placed, not even the title or page header, but the document
            // still has a page.
            FDocument.Pages.append(TReportPage{FPageSize, {}});
            return FDocument;
        }
        OpenPage();
        Place(TReportBandKind::Title, 0);
        int first = 0;
        while (first < rows) {
            int end = first + 1;
            // SameGroup compares each row with the run's first row, so rows must already be sorted
            // by the group field; values A,A,B give the runs [0,2) and [2,3).
            while (end < rows && SameGroup(first, end))
                ++end;
            // FGroupRows is set before OpenPage so the new page's header reads the new group's
            // first row, and FGroup is raised so page numbering restarts.
            if (first > 0 && FLayout.GroupNewPage) {
                ClosePage();
                ++FGroup;
                FGroupRows = {first, end};
                OpenPage();
            }
            FGroupRows = {first, end};
            Place(TReportBandKind::GroupHeader, first);
            for (int row = first; row < end; ++row)
                Place(TReportBandKind::Detail, row);
            // The group footer's fields read the group's last row, while its Sum elements total
            // every row in FGroupRows.
            Place(TReportBandKind::GroupFooter, end - 1);
            first = end;
        }
        // FGroupRows still holds the last group here, so a Sum in the summary totals that group's
        // rows.
        Place(TReportBandKind::Summary, rows - 1);
        ClosePage();
        NumberPages();
        return FDocument;
    }

private:
    // A PageNumber item waiting for its group's page count: Page and Item index into FDocument,
    // Text is the element's pattern.
    struct TPendingNumber {
        int Page;
        int Item;
        QString Text;
    };

    bool SameGroup(int a, int b) const
    {
        // With no group field all rows form one group, so the report never breaks by group.
        if (FLayout.GroupField.isEmpty())
            return true;
        return FData.Value(a, FLayout.GroupField) == FData.Value(b, FLayout.GroupField);
    }

    // The lowest y a body band may reach: page height less the bottom margin and the footer's
    // height.
    double Bottom() const { return FPageSize.height() - FLayout.Margins.bottom() - FFooterHeight; }

    void OpenPage()
    {
        FDocument.Pages.append(TReportPage{FPageSize, {}});
        // FPageGroup runs parallel to Pages, one group number per page.
        FPageGroup.append(FGroup);
        FY = FLayout.Margins.top();
        const TReportBand* header = FLayout.Band(TReportBandKind::PageHeader);
        // A page is its group's first when it is the report's first page or the page before it
        // belongs to another group; a LaterPagesOfGroup header is skipped there.
        const bool firstOfGroup =
            FPageGroup.size() == 1 || FPageGroup.at(FPageGroup.size() - 2) != FGroup;
        if (header && (header->PrintOn == TReportPrintOn::EveryPage || !firstOfGroup))
            Put(*header, FGroupRows.first);
        // Body bands start at FPageTop, which lets Place tell an empty page from a used one.
        FPageTop = FY;
    }

    void ClosePage()
    {
        if (const TReportBand* footer = FLayout.Band(TReportBandKind::PageFooter)) {
            // The footer goes at a fixed place at the page bottom rather than after the last band,
            // so FY jumps there.
            FY = FPageSize.height() - FLayout.Margins.bottom() - FFooterHeight;
            Put(*footer, FGroupRows.first);
        }
    }

    // Prints the band on this page when it fits, else on a new one.
    void Place(TReportBandKind kind, int row)
    {
        const TReportBand* band = FLayout.Band(kind);
        if (!band)
            return;
        const double height = Height(*band, row);
        // A band taller than an empty page is still put on it (FY equals FPageTop), so it
        // overflows the page instead of opening new pages without end.
        if (FY + height > Bottom() && FY > FPageTop) {
            ClosePage();
            OpenPage();
        }
        Put(*band, row);
    }

    double Height(const TReportBand& band, int row) const
    {
        // A growing text element stretches the band to its top plus its wrapped text height: a 5
        // mm band with an element at 2 mm needing 8 mm becomes 10 mm.
        double height = band.Height;
        for (const TReportElement& element : band.Elements)
            if (element.Grows && IsText(element.Kind))
                height = std::max(height, element.Rect.top() + ReportMetrics::TextHeightMm(
                                                                   element.Font, Text(element, row),
                                                                   element.Rect.width()));
        return height;
    }

    void Put(const TReportBand& band, int row)
    {
        const double height = Height(band, row);
        TReportPage& page = FDocument.Pages.last();
        for (const TReportElement& element : band.Elements) {
            TReportItem item;
            // Element rects are relative to the band; adding the left margin and FY makes them
            // relative to the page.
            item.Rect = element.Rect.translated(FLayout.Margins.left(), FY);
            item.LineWidth = element.LineWidth;
            switch (element.Kind) {
            case TKind::Line:
                item.Kind = TReportItem::TKind::Line;
                break;
            case TKind::DoubleLine:
                item.Kind = TReportItem::TKind::DoubleLine;
                break;
            case TKind::Image:
                item.Kind = TReportItem::TKind::Image;
                item.Picture = element.Picture;
                break;
            default:
                item.Text = Text(element, row);
                item.Align = element.Align;
                item.Font = element.Font;
                item.Wrap = element.Grows;
                if (element.Grows)
                    item.Rect.setHeight(std::max(
                        element.Rect.height(), ReportMetrics::TextHeightMm(element.Font, item.Text,
                                                                           element.Rect.width())));
                if (element.Kind == TKind::PageNumber)
                    FNumbers.append({static_cast<int>(FDocument.Pages.size() - 1),
                                     static_cast<int>(page.Items.size()), element.Text});
                break;
            }
            page.Items.append(item);
        }
        // Advancing by the grown height keeps the next band below any wrapped text.
        FY += height;
    }

    QString Text(const TReportElement& element, int row) const
    {
        switch (element.Kind) {
        case TKind::Label:
            return element.Text;
        case TKind::Field:
            return Values(element, row).join(element.Separator);
        case TKind::FieldLines:
            return Values(element, row).join(u'\n');
        case TKind::Sum: {
            double sum = 0;
            // Totals the first field over the current group's rows, whatever row is passed; Factor
            // then scales it, so a sum of 10 with factor 0.15 prints 1.5.
            for (int r = FGroupRows.first; r < FGroupRows.second; ++r)
                sum += FData.Value(r, element.Fields.value(0)).toDouble();
            return FormatReportValue(sum * element.Factor, element.Format);
        }
        case TKind::PrintTime:
            return FormatReportValue(FPrinted, element.Format);
        // PageNumber lands here and stays empty until NumberPages fills it.
        default:
            return {};
        }
    }

    // The element's fields formatted, empty ones left out.
    QStringList Values(const TReportElement& element, int row) const
    {
        QStringList values;
        for (const QString& field : element.Fields) {
            const QString text = FormatReportValue(FData.Value(row, field), element.Format);
            // Blank values are dropped, so joined fields leave no doubled separator where a part
            // is missing.
            if (!text.trimmed().isEmpty())
                values << text;
        }
        return values;
    }

    // Page numbers count within the run of pages of one group.
    void NumberPages()
    {
        for (const TPendingNumber& number : FNumbers) {
            const int group = FPageGroup.at(number.Page);
            // A group's pages are consecutive, so its first page is the first index of its number
            // and its page total the count of it: with groups 0,1,1,1 the third page reads Page 2
            // of 3.
            const int first = static_cast<int>(FPageGroup.indexOf(group));
            const int count = static_cast<int>(FPageGroup.count(group));
            // A custom pattern takes %1 for the page number and %2 for the page total.
            const QString pattern = number.Text.isEmpty() ? u"Page %1 of %2"_s : number.Text;
            FDocument.Pages[number.Page].Items[number.Item].Text =
                pattern.arg(number.Page - first + 1).arg(count);
        }
    }

    const TReportLayout& FLayout;
    const IReportData& FData;
    QDateTime FPrinted;
    QSizeF FPageSize;
    double FFooterHeight = 0;
    TReportDocument FDocument;
    QList<int> FPageGroup;
    QList<TPendingNumber> FNumbers;
    int FGroup = 0;
    QPair<int, int> FGroupRows{0, 0};
    double FY = 0;
    double FPageTop = 0;
};

} // namespace

TReportDocument TReportEngine::Run(const TReportLayout& layout, const IReportData& data,
                                   const QDateTime& printed)
{
    return TLayoutRun(layout, data, printed).Run();
}
