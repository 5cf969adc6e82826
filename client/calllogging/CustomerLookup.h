#pragma once

#include "client/jobs/JobOrientation.h"

#include <QString>

class QComboBox;
class QWidget;
class TBaseCustomer;
class TMainData;
class TPrompts;

// What the booking screens share when they resolve a customer and fill the ends of a route.
namespace CustomerLookup {

// The quick search of the text (the server method's FindType; a user name limits the search
// to that user's customers): no row warns QuickSearch::NoResultsMessage, several let the user
// pick in "Results Found". The customer found or picked is loaded. False when none was taken; a
// failure of the server is shown.
bool QuickFind(TMainData& data, TPrompts& prompts, QWidget* parent, const QString& text,
               const QString& findType, const QString& userName, TBaseCustomer& customer);

// The route's ends for the orientation: the customer's street address and area go into the
// origin boxes (From) or the destination boxes (To), the other boxes are emptied (Neither
// empties all four). The address box the user goes on to is returned.
struct TRouteBoxes {
    QComboBox& OriginAddress;
    QComboBox& OriginArea;
    QComboBox& DestinationAddress;
    QComboBox& DestinationArea;
};
QComboBox& ShowCustomerAddress(TJobOrientation orientation, const TBaseCustomer& customer,
                               const TRouteBoxes& boxes);

} // namespace CustomerLookup
