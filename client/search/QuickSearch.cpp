/*
 * Runs the quick search and turns its rows into keys. When no row matches, it warns and sets
 * NoRows. When one row matches, the keys come straight from that row. When several match, the
 * "Results Found" dialog opens for the user to pick one. The whole exchange runs inside Guarded,
 * so a server failure leaves Keys empty.
 */
#include "client/search/QuickSearch.h"

#include "client/data/DBQuery.h"
#include "client/data/ShownFailure.h"
#include "client/search/SearchResultList.h"
#include "client/ui/prompts/Prompts.h"

using namespace Qt::Literals::StringLiterals;

namespace QuickSearch {

QString NoResultsMessage()
{
    return u"Could not find any results with the quick search. Use the find button to do a more "
           "specific search."_s;
}

TFound Run(TDBQuery& tbQuickSearch, TPrompts& prompts, QWidget* parent, const QString& text,
           const QString& findType, const QString& userName,
           const std::function<QStringList(TDBQuery&)>& singleRowKeys)
{
    TFound found;
    Guarded(prompts, [&] {
        // Closing first lets the parameters be set afresh on a query that may still be open from
        // an earlier search.
        tbQuickSearch.Close();
        tbQuickSearch.ParamByName(u"SearchText"_s).SetAsString(text);
        tbQuickSearch.ParamByName(u"FindType"_s).SetAsString(findType);
        tbQuickSearch.ParamByName(u"UserName"_s).SetAsString(userName);
        tbQuickSearch.Open();
        if (tbQuickSearch.RecordCount() == 0) {
            found.NoRows = true;
            prompts.Warning(NoResultsMessage());
            return;
        }
        if (tbQuickSearch.RecordCount() == 1) {
            found.Keys = singleRowKeys ? singleRowKeys(tbQuickSearch)
                                       : QStringList{tbQuickSearch.Field(0).AsString()};
            return;
        }
        TSearchResultForm results(tbQuickSearch, parent);
        if (prompts.ShowModal(results) == QDialog::Accepted)
            found.Keys = results.SelectedKeys();
    });
    return found;
}

} // namespace QuickSearch
