#include "Driver.h"

#include "DriverScreen.h"
#include "UserPrompts.h"

using namespace Qt::Literals::StringLiterals;

TDriver::TDriver(TRecordContext context)
    : TBaseDriver(std::move(context))
{}

QString TDriver::ReportMissingMessage()
{
    return u"The driver invoice report is not available in this version of Kivo yet."_s;
}

void TDriver::ToScreen()
{
    if (Screen) {
        const TScreenLoading loading(*Screen);
        Screen->ShowDriver(*this);
    }
    // A new driver has no row to edit yet: it stays new until saved.
    if (Mode != ModeNew)
        Mode = ModeChanged;
}

void TDriver::FromScreen()
{
    if (Screen)
        Screen->ReadDriver(*this);
}

bool TDriver::Validate()
{
    return !FirstName.isEmpty() && !LastName.isEmpty();
}

void TDriver::PreviewInvoice(int)
{
    Prompts().Information(ReportMissingMessage());
}
