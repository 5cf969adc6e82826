/*
 * The busy state maps straight onto TBusyCursor's unguarded Show and Restore.
 */
#include "client/ui/prompts/Prompts.h"

#include "client/ui/prompts/BusyCursor.h"

void TPrompts::BeginBusy()
{
    TBusyCursor::Show();
}

void TPrompts::EndBusy()
{
    TBusyCursor::Restore();
}
