#pragma once

#include <QString>

// The keys behind one line of the quick-search result list: a job's number and date in, or
// a customer's id with an empty second key.
struct TSearchResult {
    QString Key1;
    QString Key2;
    bool IsCustomer = false;

    bool operator==(const TSearchResult&) const = default;
};
