// The dialogs the security component runs for the main window and for its own dialogs.

#include "client/security/AddGroupForm.h"
#include "client/security/AddUserForm.h"
#include "client/security/ChangePasswordForm.h"
#include "client/security/DialogControls.h"
#include "client/security/NameComboBox.h"
#include "client/security/PermissionsForm.h"
#include "client/security/Security.h"
#include "client/security/UserAndGroupAccountsForm.h"
#include "client/security/WhosOnForm.h"

#include <QFrame>
#include <QLineEdit>

using namespace DialogControls;

namespace {

// True only when every edit holds some text; an empty list gives true.
bool AllTyped(const QList<const QLineEdit*>& edits)
{
    for (const QLineEdit* edit : edits) {
        if (edit->text().isEmpty())
            return false;
    }
    return true;
}

} // namespace

void TSecurity::AccountsDialog(QWidget* owner)
{
    TUserAndGroupAccountsForm form(*this, FPrompts, owner);
    // The current user, the admin flag and the user list are loaded before the dialog is shown,
    // because its showEvent reads the admin flag; if this handler fails, the dialog is never
    // shown.
    const bool filled = RunHandler(FPrompts, [&] {
        form.CurrentUserName->setText(Username());
        form.SetAdministrator(UserInGroup(AdminAccount()));
        QStringList users;
        GetUserList(users);
        form.SelectedUserName->SetEntries(users);
    });
    if (!filled)
        return;
    CentreOnScreen(form);
    // Account edits on the other pages reach the server while the dialog is open; only the
    // password change waits for OK.
    if (FPrompts.ShowModal(form) != QDialog::Accepted)
        return;
    // If any of the three password fields is empty, no change is attempted and nothing is
    // reported, so OK without a new password just closes.
    if (!AllTyped({form.OldPassword, form.NewPassword, form.ConfirmPassword}))
        return;
    RunHandler(FPrompts, [&] {
        ChangePassword(form.OldPassword->text(), form.NewPassword->text(),
                       form.ConfirmPassword->text());
    });
}

void TSecurity::ChangePasswordDialog(QWidget* owner)
{
    TChangePasswordForm form(owner);
    form.CurrentUserName->setText(Username());
    // The info panel shows only while FPasswordRequired is set.
    form.InfoPanel->setVisible(FPasswordRequired);
    CentreOnScreen(form);
    bool changed = false;
    // The dialog is shown again until ChangePassword reports true; a failed handler leaves changed
    // false, so a refused password brings the dialog back, and only Cancel leaves early.
    while (!changed) {
        if (FPrompts.ShowModal(form) != QDialog::Accepted)
            return;
        RunHandler(FPrompts, [&] {
            changed = ChangePassword(form.OldPassword->text(), form.NewPassword->text(),
                                     form.ConfirmPassword->text());
        });
    }
}

void TSecurity::WhoIsOnDialog(QWidget* owner)
{
    TWhosOnForm form(*this, FPrompts, owner);
    // A failed load has already been reported by FillList, so the form is not shown empty.
    if (!form.FillList())
        return;
    CentreOnScreen(form);
    FPrompts.ShowModal(form);
}

void TSecurity::PermissionsDialog(QWidget* owner)
{
    TPermissionsForm form(*this, FPrompts, owner);
    bool administrator = false;
    // The form is shown only if the admin check succeeded.
    if (!RunHandler(FPrompts, [&] { administrator = UserInGroup(AdminAccount()); }))
        return;
    form.SetAdministrator(administrator);
    FPrompts.ShowModal(form);
}

QString TSecurity::AddUserDialog(QWidget* owner)
{
    TAddUserForm form(owner);
    if (FPrompts.ShowModal(form) != QDialog::Accepted)
        return {};
    const QString user = form.UserName->text();
    // The name is read before the handler so it can be returned; an empty result means cancelled
    // or failed, which NewUserBtnClick takes as nothing added.
    const bool added = RunHandler(
        FPrompts, [&] { AddUser(user, form.NewPassword->text(), form.ConfirmPassword->text()); });
    return added ? user : QString();
}

QString TSecurity::AddGroupDialog(QWidget* owner)
{
    TAddGroupForm form(owner);
    if (FPrompts.ShowModal(form) != QDialog::Accepted)
        return {};
    const QString group = form.GroupName->text();
    // Same contract as AddUserDialog: the group name comes back only when OK was pressed and
    // AddGroup succeeded.
    return RunHandler(FPrompts, [&] { AddGroup(group); }) ? group : QString();
}
