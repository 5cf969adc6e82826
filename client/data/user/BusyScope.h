#pragma once

#include "client/data/user/UserPrompts.h"

// Busy while it lives; over again on every way out, nested scopes included.
class TBusyScope {
public:
    explicit TBusyScope(IUserPrompts& prompts)
        : FPrompts(prompts)
    {
        FPrompts.BeginBusy();
    }
    ~TBusyScope() { FPrompts.EndBusy(); }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    IUserPrompts& FPrompts;
};
