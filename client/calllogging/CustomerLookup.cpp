#include "client/calllogging/CustomerLookup.h"

#include "client/data/MainData.h"
#include "client/data/ShownFailure.h"
#include "client/framework/ScreenControls.h"
#include "client/people/BaseCustomer.h"
#include "client/search/SearchResultList.h"
#include "client/ui/prompts/Prompts.h"

#include <QComboBox>

using namespace Qt::Literals::StringLiterals;

namespace CustomerLookup {

QString NoResultsMessage()
{
    return u"Could not find any results with the quick search. Use the find button to do a more "
           "specific search."_s;
}

bool QuickFind(TMainData& data, TPrompts& prompts, QWidget* parent, const QString& text,
               const QString& findType, const QString& userName, TBaseCustomer& customer)
{
    TDBQuery& search = data.tbQuickSearch;
    QString customerId;
    const bool loaded = Guarded(prompts, [&] {
        search.Close();
        search.ParamByName(u"SearchText"_s).SetAsString(text);
        search.ParamByName(u"FindType"_s).SetAsString(findType);
        search.ParamByName(u"UserName"_s).SetAsString(userName);
        search.Open();
        if (search.RecordCount() == 0) {
            prompts.Warning(NoResultsMessage());
            return;
        }
        if (search.RecordCount() == 1) {
            customerId = search.Field(0).AsString();
        } else {
            TSearchResultForm results(search, parent);
            if (prompts.ShowModal(results) == QDialog::Accepted)
                customerId = results.SelectedKeys().value(0);
        }
        if (!customerId.isEmpty())
            customer.LoadById(customerId);
    });
    return loaded && !customerId.isEmpty();
}

QComboBox& ShowCustomerAddress(TJobOrientation orientation, const TBaseCustomer& customer,
                               const TRouteBoxes& boxes)
{
    const bool from = orientation == TJobOrientation::From;
    const bool to = orientation == TJobOrientation::To;
    ScreenControls::ShowText(boxes.OriginAddress, from ? customer.StreetAddress1 : QString());
    ScreenControls::ShowText(boxes.OriginArea, from ? customer.StreetArea : QString());
    ScreenControls::ShowText(boxes.DestinationAddress, to ? customer.StreetAddress1 : QString());
    ScreenControls::ShowText(boxes.DestinationArea, to ? customer.StreetArea : QString());
    return from ? boxes.DestinationAddress : boxes.OriginAddress;
}

} // namespace CustomerLookup
