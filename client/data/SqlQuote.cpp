/*
 * Wraps text in single quotes for SQL, doubling each inner quote.
 */
#include "client/data/SqlQuote.h"

using namespace Qt::Literals::StringLiterals;

QString QuotedSql(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'\'', u"''"_s);
    return u'\'' + doubled + u'\'';
}
