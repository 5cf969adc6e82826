#pragma once

#include "client/data/MainData.h"
#include "tests/client/framework/FakeShell.h"

// The main window with a real data module, for screens that work on the shared datasets.
class TDataShell : public TFakeShell {
public:
    TMainData& Data() override { return FData; }

    TMainData FData{ScriptedPrompts};
};
