#pragma once

#include "client/framework/MainShellApi.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <stdexcept>

// The main window as a work screen sees it: records the find requests and answers prompts
// from the test's script. Only what the framework asks of it is here.
class TFakeShell : public IMainShell {
public:
    TGenericMDIChildForm* OpenWorkScreen(const QMetaObject&) override { return nullptr; }
    void ShowFoundJobs(const QStringList&, bool) override {}
    void RunFind() override { ++FindRuns; }

    QString DefaultCustomerID() const override { return {}; }
    QString DefaultCustomerName() const override { return {}; }
    bool IsTest() const override { return false; }
    int InvoiceMode() const override { return 0; }

    TMainData& Data() override { throw std::logic_error("no data module here"); }
    TSettings& Settings() override { throw std::logic_error("no settings here"); }
    TSecurity& Security() override { throw std::logic_error("no security here"); }
    TPrompts& Prompts() override { return ScriptedPrompts; }

    int FindRuns = 0;
    TScriptedPrompts ScriptedPrompts;
};
