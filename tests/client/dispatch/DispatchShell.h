#pragma once

#include "client/data/MainData.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/MainShellApi.h"
#include "client/framework/Settings.h"
#include "client/security/AstaSecurity.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <functional>

// Scripted prompts that let a test act while a question is on the screen.
class TWatchedPrompts : public TScriptedPrompts {
public:
    using TScriptedPrompts::TScriptedPrompts;

    bool ConfirmYesNo(const QString& text) override
    {
        if (WhileAsking)
            WhileAsking();
        return TScriptedPrompts::ConfirmYesNo(text);
    }

    // Runs as each yes/no question comes up, before it is answered.
    std::function<void()> WhileAsking;
};

// The main window as the dispatch board sees it: its own data module on a test server, a
// settings file of its own with the dispatch options of a fresh install, scripted prompts,
// and the jobs it was asked to open on the call logging screen. Outside a test (benchmarks,
// the screenshot) unexpected prompts go to `onFailure` instead of failing the test.
class TDispatchShell : public IMainShell {
public:
    explicit TDispatchShell(TScriptedPrompts::TFailureHandler onFailure = {})
        : ScriptedPrompts(std::move(onFailure))
        , FSettings(FFolder.filePath(QStringLiteral("Kivo.ini")))
    {
        FSettings.DatabaseSettings().UserName = QStringLiteral("Dispatcher Dan");
        TDispatchSettings& dispatch = FSettings.DispatchSettings();
        dispatch.WarningColour = 0xFF0000; // blue
        dispatch.OverDueColour = 0x0000FF; // red
        dispatch.WarningThreshold = 80;
        dispatch.AutoRefresh = true;
        dispatch.Frequency = 20000;
    }

    TGenericMDIChildForm* OpenWorkScreen(const QMetaObject&) override { return nullptr; }
    void ShowFoundJobs(const QStringList& keys, bool archived) override
    {
        FoundJobs << keys;
        FoundArchived = archived;
    }
    void RunFind() override {}
    QString DefaultCustomerID() const override { return {}; }
    QString DefaultCustomerName() const override { return {}; }
    bool IsTest() const override { return false; }
    int InvoiceMode() const override { return 0; }
    TMainData& Data() override { return FData; }
    TSettings& Settings() override { return FSettings; }
    TSecurity& Security() override { return FSecurity; }
    TPrompts& Prompts() override { return ScriptedPrompts; }

    QList<QStringList> FoundJobs;
    bool FoundArchived = true;
    TWatchedPrompts ScriptedPrompts;
    // The connection's own reports (refused reconnects and the like) are not the board's.
    TScriptedPrompts DataPrompts{[](const QString&) {}};

private:
    QTemporaryDir FFolder;
    TSettings FSettings;
    TMainData FData{DataPrompts};
    TAstaSecurity FSecurity{ScriptedPrompts};
};
