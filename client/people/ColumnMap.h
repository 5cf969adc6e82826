#pragma once

#include "client/data/DBQuery.h"

#include <QString>
#include <utility>
#include <vector>

// Which member of a record each column of its row fills: text, number and yes/no columns.
// Empty text is stored as Null; Null reads back as empty text, 0 or false.
template <class TRecord>
class TColumnMap {
public:
    using TTexts = std::vector<std::pair<QString, QString TRecord::*>>;
    using TNumbers = std::vector<std::pair<QString, double TRecord::*>>;
    using TFlags = std::vector<std::pair<QString, bool TRecord::*>>;

    TColumnMap(TTexts texts, TNumbers numbers, TFlags flags)
        : FTexts(std::move(texts))
        , FNumbers(std::move(numbers))
        , FFlags(std::move(flags))
    {}

    void Read(TDBQuery& row, TRecord& record) const
    {
        for (const auto& [column, member] : FTexts)
            record.*member = row.FieldByName(column).AsString();
        for (const auto& [column, member] : FNumbers)
            record.*member = row.FieldByName(column).AsFloat();
        for (const auto& [column, member] : FFlags)
            record.*member = row.FieldByName(column).AsBoolean();
    }

    void Write(TDBQuery& row, const TRecord& record) const
    {
        for (const auto& [column, member] : FTexts)
            row.FieldByName(column).SetAsString(record.*member);
        for (const auto& [column, member] : FNumbers)
            row.FieldByName(column).SetAsFloat(record.*member);
        for (const auto& [column, member] : FFlags)
            row.FieldByName(column).SetAsBoolean(record.*member);
    }

    // Empties the texts and zeroes the numbers; the yes/no members are each record's own
    // business.
    void ClearTextsAndNumbers(TRecord& record) const
    {
        for (const auto& [column, member] : FTexts)
            (record.*member).clear();
        for (const auto& [column, member] : FNumbers)
            record.*member = 0;
    }

private:
    TTexts FTexts;
    TNumbers FNumbers;
    TFlags FFlags;
};
