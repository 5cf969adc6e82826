#include "Driver.h"

#include "BusyCursor.h"
#include "DriverInvoiceReport.h"
#include "ScreenControls.h"

#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace ScreenControls;

namespace {

using TTextEditors = std::vector<std::pair<QString, QString TBaseDriver::*>>;
using TFlagEditors = std::vector<std::pair<QString, bool TBaseDriver::*>>;

const TTextEditors& TextEditors()
{
    static const TTextEditors editors = {
        {u"edDriverID"_s, &TBaseDriver::ID},
        {u"edFirstName"_s, &TBaseDriver::FirstName},
        {u"edLastName"_s, &TBaseDriver::LastName},
        {u"edPhone"_s, &TBaseDriver::Phone},
        {u"edMobile"_s, &TBaseDriver::Mobile},
        {u"edPagerNumber"_s, &TBaseDriver::PagerNumber},
        {u"edEmail"_s, &TBaseDriver::Email},
        {u"edDomain"_s, &TBaseDriver::Domain},
        {u"edGSTNumber"_s, &TBaseDriver::GSTNumber},
        {u"edStreetAddress1"_s, &TBaseDriver::StreetAddress1},
        {u"edStreetAddress2"_s, &TBaseDriver::StreetAddress2},
        {u"edStreetArea"_s, &TBaseDriver::StreetArea},
    };
    return editors;
}

const TFlagEditors& FlagEditors()
{
    static const TFlagEditors editors = {
        {u"edCompanyDriver"_s, &TBaseDriver::CompanyDriver},
        {u"edActive"_s, &TBaseDriver::Active},
    };
    return editors;
}

} // namespace

TDriver::TDriver(TRecordContext context)
    : TBaseDriver(std::move(context))
{}

TDriver::~TDriver() = default;

void TDriver::ToScreen(QWidget* screen)
{
    if (screen) {
        const TLoadingScope loading(screen);
        for (const auto& [name, member] : TextEditors())
            SetText(screen, name, this->*member);
        for (const auto& [name, member] : FlagEditors())
            SetTicked(screen, name, this->*member);
    }
    // A new driver has no row to edit yet: it stays new until saved.
    if (Mode != ModeNew)
        Mode = ModeChanged;
}

void TDriver::FromScreen(QWidget* screen)
{
    if (!screen)
        return;
    for (const auto& [name, member] : TextEditors())
        this->*member = TextOf(screen, name);
    for (const auto& [name, member] : FlagEditors())
        this->*member = Ticked(screen, name);
}

bool TDriver::Validate(QWidget*)
{
    return !FirstName.isEmpty() && !LastName.isEmpty();
}

void TDriver::PreviewInvoice(int invoiceNo)
{
    const TBusyCursor busy;
    if (!DriverReport)
        DriverReport = std::make_unique<TDriverInvoiceReport>(FInvoiceContext, ID, 0);
    DriverReport->PersonID = ID;
    DriverReport->InvoiceNo = invoiceNo;
    DriverReport->InvoiceDate = {};
    DriverReport->Print(u"Screen"_s);
}
