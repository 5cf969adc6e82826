#include "client/data/SqlParams.h"

namespace {
bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Where the quoted text starting at pos ends (the position after the closing quote); a
// doubled quote stands for one.
qsizetype QuotedEnd(const QString& sql, qsizetype pos)
{
    const QChar quote = sql[pos];
    for (qsizetype i = pos + 1; i < sql.size(); ++i) {
        if (sql[i] != quote)
            continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
    return sql.size();
}

qsizetype DelimitedEnd(const QString& sql, qsizetype pos, QChar close)
{
    const qsizetype end = sql.indexOf(close, pos + 1);
    return end < 0 ? sql.size() : end + 1;
}

void AddOnce(QStringList& names, const QString& name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        names.append(name);
}
} // namespace

QStringList SqlParamNames(const QStringList& lines)
{
    // The lines travel joined by line breaks; scanning them joined keeps a quote that spans
    // lines a quote.
    const QString sql = lines.join(u'\n');
    QStringList names;
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const QChar c = sql[pos];
        if (c == u'\'' || c == u'"') {
            pos = QuotedEnd(sql, pos);
        } else if (c == u'#') {
            pos = DelimitedEnd(sql, pos, u'#');
        } else if (c == u'[') {
            pos = DelimitedEnd(sql, pos, u']');
        } else if (IsNameChar(c)) {
            while (pos < sql.size() && IsNameChar(sql[pos]))
                ++pos;
        } else if (c == u':' && pos + 1 < sql.size() && IsNameStart(sql[pos + 1])) {
            qsizetype end = pos + 1;
            while (end < sql.size() && IsNameChar(sql[end]))
                ++end;
            AddOnce(names, sql.mid(pos + 1, end - pos - 1));
            pos = end;
        } else {
            ++pos;
        }
    }
    return names;
}
