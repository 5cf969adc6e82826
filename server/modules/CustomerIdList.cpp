/*
 * Parses the client's comma-separated list of customer ids in two layers. SplitItems removes the
 * double-quote enclosing and yields the raw items. Parse then requires each item to be wrapped in
 * apostrophes and removes them. It drops ids already seen, comparing without regard to case. Any
 * bad item gives an error and an empty id list.
 */
#include "server/modules/CustomerIdList.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Splits at the commas outside double quotes; false with the reason when a quote is open
// or text follows a closing quote.
bool SplitItems(const QString& text, QStringList& items, QString& error)
{
    QString item;
    bool quoted = false;   // the item began with a double quote
    bool inQuotes = false; // inside that quote now
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c != u'"') {
                item += c;
            } else if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                item += c;
                ++i;
            } else {
                // Closing the quote leaves quoted set, so only a comma may follow.
                inQuotes = false;
            }
        } else if (c == u',') {
            items.append(item);
            item.clear();
            quoted = false;
        } else if (quoted) {
            // Positions in errors count from 1.
            error = u"text after a closing double quote at position %1"_s.arg(i + 1);
            return false;
        } else if (c == u'"' && item.isEmpty()) {
            // A double quote opens quoting only at the start of an item.
            quoted = inQuotes = true;
        } else if (c == u'"') {
            error = u"a double quote inside an item at position %1"_s.arg(i + 1);
            return false;
        } else {
            item += c;
        }
    }
    if (inQuotes) {
        error = u"a double quote is not closed"_s;
        return false;
    }
    // The last item is added after the loop, so "'A'," yields a second, empty item, which Parse
    // refuses as item 2.
    items.append(item);
    return true;
}
} // namespace

namespace CustomerIdList {

TParsed Parse(const QString& text)
{
    TParsed parsed;
    // Empty text gives no ids and no error.
    if (text.isEmpty())
        return parsed;
    QStringList items;
    if (!SplitItems(text, items, parsed.Error))
        return parsed;
    for (qsizetype n = 0; n < items.size(); ++n) {
        const QString& item = items.at(n);
        // At least three characters, so '' (an empty id) is refused, while 'A1' passes.
        if (item.size() < 3 || !item.startsWith(u'\'') || !item.endsWith(u'\'')) {
            parsed.Error = u"item %1 (%2) is not a customer id in apostrophes"_s.arg(n + 1).arg(
                item.isEmpty() ? u"empty"_s : item);
            // The ids are cleared so that an error never comes with part of a list.
            parsed.Ids.clear();
            return parsed;
        }
        const QString id = item.mid(1, item.size() - 2);
        // The first spelling is kept: 'a1','A1' gives just a1.
        if (!parsed.Ids.contains(id, Qt::CaseInsensitive))
            parsed.Ids.append(id);
    }
    return parsed;
}

} // namespace CustomerIdList
