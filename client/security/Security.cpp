/*
 * Holds the logon settings, the registered objects and the logon dialog loop, leaving every server
 * call to a derived class. ExecuteLogon copies the settings into the logon form, shows it, copies
 * what was typed back into the settings and then runs the enabled checks. Up to three
 * confirmations are allowed before the failure message.
 */
#include "client/security/Security.h"

#include "client/security/LogonDlg.h"
#include "client/ui/prompts/Prompts.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

void FillLogonForm(TLogonForm& form, TSecurity& security)
{
    QStringList names;
    security.GetConnectionNames(names);
    // The current connection, with the flag for one given on the command line, decides what the
    // connection box starts with.
    form.SetConnectionNames(names, security.Connection(), security.ConnectionGiven());
    form.edUserName->setText(security.Username());
    form.edPassword->setText(security.Password());
    // The derived class applies these captions only when they are not empty, as the header states.
    form.ApplyTitles(security.UserNameTitle(), security.PasswordTitle(),
                     security.ConnectionTitle());
    form.SetConnectionListVisible(security.ShowConnectionList());
}

void TakeLogonForm(const TLogonForm& form, TSecurity& security)
{
    security.SetUsername(form.edUserName->text());
    security.SetPassword(form.edPassword->text());
    // The connection is the box's text, so a host and port typed in are kept as typed.
    security.SetConnection(form.Database->currentText());
}

} // namespace

TSecurity::TSecurity(TPrompts& prompts, QObject* parent)
    : QObject(parent)
    , FPrompts(prompts)
{}

TSecurity::~TSecurity() = default;

void TSecurity::RegisterObject(const QString& name, int allowedRights)
{
    // IDs run from 1 in call order: the third call gets 3. That numbering matches the IDs in
    // PermissionObjects.h.
    const int itemId = static_cast<int>(FRegisteredObjects.size()) + 1;
    FRegisteredObjects.append(TPermissionItem{itemId, name, allowedRights, false});
}

bool TSecurity::ExecuteLogon()
{
    constexpr int MaxConfirmations = 3;
    TLogonForm form;
    FillLogonForm(form, *this);
    bool verdict = false;
    // The same form is shown each round, so the user's last entries stay in it between attempts.
    for (int confirmations = 0; confirmations < MaxConfirmations && !verdict; ++confirmations) {
        // Cancelling returns at once, without the failure message.
        if (FPrompts.ShowModal(form) != QDialog::Accepted)
            return false;
        TakeLogonForm(form, *this);
        if (FUseDatabaseConnection)
            verdict = CheckDatabaseLogon();
        if (FUseTableConnection)
            verdict = CheckTableLogon();
    }
    // The message appears only after the third confirmation is refused.
    if (!verdict)
        FPrompts.Information(FLogonFailureMessage);
    return verdict;
}
