// The main window's own dialogs: options, about and the update check.

#include "client/shell/About.h"
#include "client/shell/CheckUpdate.h"
#include "client/shell/MainShell.h"
#include "client/shell/Options.h"
#include "client/ui/prompts/Prompts.h"

void TMainShell::ShowOptions()
{
    TCOptionsForm form(FSettings, FPrompts, this);
    FPrompts.ShowModal(form);
}

void TMainShell::ShowAbout()
{
    TAboutForm form(this);
    FPrompts.ShowModal(form);
}

void TMainShell::CheckForUpdate(bool silent)
{
    if (!FUpdateWindow) {
        FUpdateWindow = new TCheckUpdateForm(FSettings, FPrompts, this);
        // The setup program takes over; the client ends the way it always does.
        FUpdateWindow->SetEndProgram([this] { EndProgram(); });
    }
    FUpdateWindow->Start(silent);
}
