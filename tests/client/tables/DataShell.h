#pragma once

#include "FakeShell.h"
#include "MainData.h"

// The main window with a real data module, for screens that work on the shared datasets.
class TDataShell : public TFakeShell {
public:
    TMainData& Data() override { return FData; }

    TMainData FData{ScriptedPrompts};
};
