#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TDBQuery;
class TPrompts;

// The quick search as every screen runs it: the server method behind tbQuickSearch with the
// text, the kind of search and (to see only the user's own customers) a user name.
namespace QuickSearch {

QString NoResultsMessage();

struct TFound {
    // Of the one row found (singleRowKeys, by default its first column), or of the line the
    // user picked in "Results Found"; empty when nothing was found or picked, or the server
    // failed (its message shown).
    QStringList Keys;
    // No row matched: NoResultsMessage was shown.
    bool NoRows = false;
};

TFound Run(TDBQuery& tbQuickSearch, TPrompts& prompts, QWidget* parent, const QString& text,
           const QString& findType, const QString& userName,
           const std::function<QStringList(TDBQuery&)>& singleRowKeys = {});

} // namespace QuickSearch
