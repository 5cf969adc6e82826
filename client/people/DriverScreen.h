#pragma once

#include "client/data/RecordScreen.h"

class TBaseDriver;

// The driver screen as TDriver shows itself on it and reads it back. The screen fills and
// reads each of its editors by the record's member, so a renamed editor or member is a
// compile error.
class IDriverScreen : public virtual IRecordScreen {
public:
    virtual void ShowDriver(const TBaseDriver& driver) = 0;
    virtual void ReadDriver(TBaseDriver& driver) const = 0;
};
