/*
 * Resolves a customer from typed text and fills one end of a route with that customer's street
 * address. QuickFind runs a quick search, takes the first key it returns and loads the customer by
 * that id inside Guarded, so a server failure is shown and not thrown. ShowCustomerAddress only
 * writes the four route boxes and returns the address box the user moves to next.
 */
#include "client/calllogging/CustomerLookup.h"

#include "client/data/MainData.h"
#include "client/data/ShownFailure.h"
#include "client/framework/ScreenControls.h"
#include "client/people/BaseCustomer.h"
#include "client/search/QuickSearch.h"
#include "client/ui/prompts/Prompts.h"

#include <QComboBox>

using namespace Qt::Literals::StringLiterals;

namespace CustomerLookup {

bool QuickFind(TMainData& data, TPrompts& prompts, QWidget* parent, const QString& text,
               const QString& findType, const QString& userName, TBaseCustomer& customer)
{
    // Keys.value(0) yields an empty string when the search produced no key, and that makes the
    // check below fail before any load is tried.
    const QString customerId =
        QuickSearch::Run(data.tbQuickSearch, prompts, parent, text, findType, userName)
            .Keys.value(0);
    // False both when no key came back and when Guarded reports that LoadById failed.
    return !customerId.isEmpty() && Guarded(prompts, [&] { customer.LoadById(customerId); });
}

QComboBox& ShowCustomerAddress(TJobOrientation orientation, const TBaseCustomer& customer,
                               const TRouteBoxes& boxes)
{
    const bool from = orientation == TJobOrientation::From;
    // With Neither, both flags are false, so all four boxes receive an empty string.
    const bool to = orientation == TJobOrientation::To;
    ScreenControls::ShowText(boxes.OriginAddress, from ? customer.StreetAddress1 : QString());
    ScreenControls::ShowText(boxes.OriginArea, from ? customer.StreetArea : QString());
    ScreenControls::ShowText(boxes.DestinationAddress, to ? customer.StreetAddress1 : QString());
    ScreenControls::ShowText(boxes.DestinationArea, to ? customer.StreetArea : QString());
    // From hands back the destination address box; To and Neither hand back the origin address
    // box.
    return from ? boxes.DestinationAddress : boxes.OriginAddress;
}

} // namespace CustomerLookup
