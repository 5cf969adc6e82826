// The main window's own dialogs: options, about and the update check.

#include "client/framework/BaseFrame.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/shell/About.h"
#include "client/shell/CheckUpdate.h"
#include "client/shell/MainShell.h"
#include "client/shell/Options.h"
#include "client/ui/prompts/Prompts.h"

#include <QApplication>
#include <QMdiArea>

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

QWidget* TMainShell::HelpWindow() const
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (auto* child = qobject_cast<TGenericMDIChildForm*>(MdiArea->activeSubWindow()))
        return &child->Frame();
    return const_cast<TMainShell*>(this);
}

void TMainShell::HelpTopics()
{
    FHelp.ShowHelpFor(HelpWindow());
}
