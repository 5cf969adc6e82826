#include "Prompts.h"

#include "BusyCursor.h"

void TPrompts::BeginBusy()
{
    TBusyCursor::Show();
}

void TPrompts::EndBusy()
{
    TBusyCursor::Restore();
}
