/*
 * Turns a laid-out page back into reading-order text and searches the text items of all pages,
 * both working on the items as stored in Pages.
 */
#include "client/report/ReportDocument.h"

#include <algorithm>

QString TReportDocument::PageText(int page) const
{
    QList<const TReportItem*> texts;
    for (const TReportItem& item : Pages.at(page).Items)
        if (item.Kind == TReportItem::TKind::Text && !item.Text.isEmpty())
            texts << &item;
    std::stable_sort(texts.begin(), texts.end(), [](const TReportItem* a, const TReportItem* b) {
        // Tops within 0.01 mm count as one line, so texts on the same row sort left to right;
        // stable_sort keeps exact ties in item order.
        if (qAbs(a->Rect.top() - b->Rect.top()) > 0.01)
            return a->Rect.top() < b->Rect.top();
        return a->Rect.left() < b->Rect.left();
    });
    QStringList lines;
    for (const TReportItem* item : texts)
        lines << item->Text;
    return lines.join(u'\n');
}

TReportMatch TReportDocument::Find(const QString& text, TReportMatch after) const
{
    int page = after.Found() ? after.Page : 0;
    // Resumes one item past the last match, so repeated calls step through every match; the item
    // index resets to 0 on each new page.
    int item = after.Found() ? after.Item + 1 : 0;
    for (; page < PageCount(); ++page, item = 0) {
        const QList<TReportItem>& items = Pages.at(page).Items;
        for (; item < items.size(); ++item)
            if (items.at(item).Kind == TReportItem::TKind::Text &&
                items.at(item).Text.contains(text, Qt::CaseInsensitive))
                return {page, item};
    }
    return {};
}
