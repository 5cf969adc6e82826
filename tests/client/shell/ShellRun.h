#pragma once

#include "client/data/MainData.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/Settings.h"
#include "client/security/LogonDlg.h"
#include "client/shell/MainShell.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

// The main window as the user starts it, over scripted prompts, for tests that log the demo
// users on for real.

// The places of a run in the folder, its settings file prepared to look for updates at
// `updateLocation` (by default nowhere, so that no test reaches out to the network).
inline TMainShell::TPlaces PreparedPlaces(const QTemporaryDir& folder,
                                          const QString& updateLocation)
{
    TSettings settings(folder.filePath(QStringLiteral("Kivo.ini")));
    settings.Read();
    settings.DatabaseSettings().UpdateLocation = updateLocation;
    settings.Write();
    return {settings.StorePath(), {folder.path()}};
}

// A data module and a main window over the scripted prompts, with their own settings file
// and connection list folder.
struct TShellRun {
    explicit TShellRun(const QTemporaryDir& folder, const QString& updateLocation = {})
        : Shell(Data, Prompts, PreparedPlaces(folder, updateLocation))
    {}

    TScriptedPrompts Prompts;
    TMainData Data{Prompts};
    TMainShell Shell;
};

inline void ScriptLogon(TScriptedPrompts& prompts, const QString& user, const QString& password,
                        const QString& connection, bool confirm = true)
{
    prompts.AnswerDialog<TLogonForm>([=](TLogonForm& form) {
        form.edUserName->setText(user);
        form.edPassword->setText(password);
        form.Database->setEditText(connection);
        return confirm ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}
