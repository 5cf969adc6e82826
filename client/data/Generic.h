#pragma once

#include "client/data/BaseGeneric.h"

// A record addressed by its first key field.
class TGeneric : public TBaseGeneric {
public:
    using TBaseGeneric::TBaseGeneric;

    // Selects the row whose first key field equals the first key value: quoted with its
    // quotes doubled when quoteKey, else it must be a number. For editing, the query
    // posts to TableName by KeyFields and the row is appended when the record is new, put
    // into edit otherwise.
    bool Open(bool forEditing, bool quoteKey) override;
};
