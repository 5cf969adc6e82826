#pragma once

#include "client/data/MainData.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/MainShellApi.h"
#include "client/framework/Settings.h"
#include "client/security/AstaSecurity.h"
#include "client/security/PermissionObjects.h"
#include "client/security/Permissions.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QTemporaryDir>

// The main window as the call logging screen sees it: the real data module on a test
// server, a settings object naming the user, rights set by the test and scripted prompts.
class TCallShell : public IMainShell {
public:
    static QString UserName() { return QStringLiteral("Dispatcher Dan"); }

    TCallShell()
        : FSettings(FFolder.filePath(QStringLiteral("Kivo.ini")))
    {
        FSettings.DatabaseSettings().UserName = UserName();
        GrantAll();
    }

    TGenericMDIChildForm* OpenWorkScreen(const QMetaObject&) override { return nullptr; }
    void ShowFoundJobs(const QStringList&, bool) override {}
    void RunFind() override {}
    QString DefaultCustomerID() const override { return {}; }
    QString DefaultCustomerName() const override { return DefaultName; }
    bool IsTest() const override { return Test; }
    int InvoiceMode() const override { return 0; }
    TMainData& Data() override { return FData; }
    TSettings& Settings() override { return FSettings; }
    TSecurity& Security() override { return FSecurity; }
    TPrompts& Prompts() override { return ScriptedPrompts; }

    // Every object with its rights never set: everything allowed.
    void GrantAll()
    {
        FSecurity.Permissions().Clear();
        for (int id = PermissionObject::CallLogging; id <= PermissionObject::CustomerRates; ++id)
            FSecurity.Permissions().Append(id, -1);
    }
    // The object holds exactly these rights.
    void SetRights(int objectId, int rightBits)
    {
        FSecurity.Permissions().Clear();
        for (int id = PermissionObject::CallLogging; id <= PermissionObject::CustomerRates; ++id)
            FSecurity.Permissions().Append(id, id == objectId ? rightBits : -1);
    }

    QString DefaultName;
    bool Test = false;
    TScriptedPrompts ScriptedPrompts;
    TScriptedPrompts DataPrompts;

private:
    QTemporaryDir FFolder;
    TSettings FSettings;
    TMainData FData{DataPrompts};
    TAstaSecurity FSecurity{ScriptedPrompts};
};
