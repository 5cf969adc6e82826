/*
 * Builds the three-page Users, Groups and Password dialog in code and turns each click, double
 * click, drop and name change into calls on TSecurity, each run through RunHandler so that a
 * failure is reported through FPrompts. Membership and account changes are sent as they are made,
 * so OK and Cancel only decide whether TSecurity::AccountsDialog goes on to change the password
 * typed on the third page. On each programmatic show the group lists are reloaded and the chosen
 * user's memberships refreshed; without FAdministrator each of the eight editing buttons is
 * disabled. IsProtectedUser and IsProtectedGroup keep the Admin user in the admin group and bar
 * deleting either, unless TSecurity::CanRemoveAdminUser lifts that.
 */
#include "client/security/UserAndGroupAccountsForm.h"

#include "client/security/DialogControls.h"
#include "client/security/DragListBox.h"
#include "client/security/NameComboBox.h"
#include "client/security/Security.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace DialogControls;

namespace {

// Each question takes the account name through %1 via arg.
const QString DeleteUserQuestion = u"Are you sure you want to delete the user called %1?"_s;
const QString ClearPasswordQuestion = u"Are you sure you want to clear the password for %1?"_s;
const QString DeleteGroupQuestion = u"Are you sure you want to delete the group called %1?"_s;
const QString DeleteGroupWithUsersQuestion =
    u"There are users assigned to this group. Are you sure you want to delete the group "
    "called %1?"_s;

// Fixed size in pixels, shared by the three drag list boxes.
constexpr int ListWidth = 150;
constexpr int ListHeight = 160;

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    return Named(new QPushButton(caption, parent), name);
}

TDragListBox* ListBox(const QString& name, QWidget* parent)
{
    auto* list = Named(new TDragListBox(parent), name);
    list->setFixedSize(ListWidth, ListHeight);
    return list;
}

// The trailing stretch keeps the buttons packed at the left of the row.
QHBoxLayout* ButtonRow(const QList<QPushButton*>& buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch(1);
    return row;
}

void RemoveName(TDragListBox& list, const QString& name)
{
    // Deletes every item whose text equals name exactly; deleting a QListWidgetItem also takes it
    // out of its list, and no match leaves the list as it is.
    for (QListWidgetItem* item : list.findItems(name, Qt::MatchExactly))
        delete item;
}

} // namespace

// Compared case-sensitively, so only the exact name Admin counts.
const QString TUserAndGroupAccountsForm::AdminUser = u"Admin"_s;
const QString TUserAndGroupAccountsForm::AdminGroupWarning =
    u"You cannot remove the Admin User from the Admin Group."_s;
const QString TUserAndGroupAccountsForm::DeleteAdminWarning =
    u"The Admin user cannot be deleted."_s;

TUserAndGroupAccountsForm::TUserAndGroupAccountsForm(TSecurity& security, TPrompts& prompts,
                                                     QWidget* parent)
    : QDialog(parent)
    , FSecurity(security)
    , FPrompts(prompts)
{
    setObjectName(u"UserAndGroupAccountsForm"_s);
    setWindowTitle(u"Users and Groups"_s);
    // Tabs are added in this order, so Users is the first page shown.
    PageControl = Named(new QTabWidget(this), u"PageControl"_s);
    PageControl->addTab(BuildUsersPage(), u"Users"_s);
    PageControl->addTab(BuildGroupsPage(), u"Groups"_s);
    PageControl->addTab(BuildPasswordPage(), u"Password"_s);
    OKBtn = Button(u"OK"_s, u"OKBtn"_s, this);
    CancelBtn = Button(u"Cancel"_s, u"CancelBtn"_s, this);
    OKBtn->setDefault(true);
    // OK and Cancel only close the dialog; AccountsDialog reads Accepted to decide whether to
    // change the password.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TUserAndGroupAccountsForm::CancelBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    // Fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Must come after the Build* calls and the OK and Cancel buttons, because it connects the
    // widget pointers they set.
    ConnectHandlers();
}

TUserAndGroupAccountsForm::~TUserAndGroupAccountsForm() = default;

QWidget* TUserAndGroupAccountsForm::BuildUsersPage()
{
    UsersPage = Named(new QWidget(this), u"UsersPage"_s);
    UserBox = Named(new QGroupBox(u"User"_s, UsersPage), u"UserBox"_s);
    SelectedUserName = Named(new TNameComboBox(UserBox), u"SelectedUserName"_s);
    NewUserBtn = Button(u"Ne&w"_s, u"NewUserBtn"_s, UserBox);
    DeleteUserBtn = Button(u"D&elete"_s, u"DeleteUserBtn"_s, UserBox);
    ClearPasswordBtn = Button(u"Clear &Password"_s, u"ClearPasswordBtn"_s, UserBox);
    auto* user = new QGridLayout(UserBox);
    user->addWidget(BuddyLabel(u"&Name:"_s, SelectedUserName), 0, 0);
    user->addWidget(SelectedUserName, 0, 1);
    // Row 1, column 1 puts the buttons under the combo box, to the right of the label column.
    user->addLayout(ButtonRow({NewUserBtn, DeleteUserBtn, ClearPasswordBtn}), 1, 1);

    MembershipBox = Named(new QGroupBox(u"Group Membership"_s, UsersPage), u"MembershipBox"_s);
    AvailableGroups = ListBox(u"AvailableGroups"_s, MembershipBox);
    AddGroupBtn = Button(u"A&dd"_s, u"AddGroupBtn"_s, MembershipBox);
    RemoveGroupBtn = Button(u"&Remove"_s, u"RemoveGroupBtn"_s, MembershipBox);
    ClearGroupBtn = Button(u"C&lear"_s, u"ClearGroupBtn"_s, MembershipBox);
    MemberOf = ListBox(u"MemberOf"_s, MembershipBox);
    // The two stretches centre the three buttons vertically between the two lists.
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* button : {AddGroupBtn, RemoveGroupBtn, ClearGroupBtn})
        middle->addWidget(button);
    middle->addStretch(1);
    auto* membership = new QGridLayout(MembershipBox);
    membership->addWidget(BuddyLabel(u"A&vailable Groups:"_s, AvailableGroups), 0, 0);
    membership->addWidget(BuddyLabel(u"&Member of:"_s, MemberOf), 0, 2);
    membership->addWidget(AvailableGroups, 1, 0);
    membership->addLayout(middle, 1, 1);
    membership->addWidget(MemberOf, 1, 2);

    auto* layout = new QVBoxLayout(UsersPage);
    layout->addWidget(UserBox);
    layout->addWidget(MembershipBox);
    return UsersPage;
}

QWidget* TUserAndGroupAccountsForm::BuildGroupsPage()
{
    GroupsPage = Named(new QWidget(this), u"GroupsPage"_s);
    GroupBox = Named(new QGroupBox(u"Group"_s, GroupsPage), u"GroupBox"_s);
    GroupName = Named(new TNameComboBox(GroupBox), u"GroupName"_s);
    NewGroupBtn = Button(u"Ne&w"_s, u"NewGroupBtn"_s, GroupBox);
    DeleteGroupBtn = Button(u"D&elete"_s, u"DeleteGroupBtn"_s, GroupBox);
    // Stays disabled until GroupNameChange sees a group that may be deleted.
    DeleteGroupBtn->setEnabled(false);
    auto* group = new QGridLayout(GroupBox);
    group->addWidget(BuddyLabel(u"&Name:"_s, GroupName), 0, 0);
    group->addWidget(GroupName, 0, 1);
    group->addLayout(ButtonRow({NewGroupBtn, DeleteGroupBtn}), 1, 1);

    UsersInGroupBox = Named(new QGroupBox(u"Users in Group"_s, GroupsPage), u"UsersInGroupBox"_s);
    GroupUserList = ListBox(u"GroupUserList"_s, UsersInGroupBox);
    auto* users = new QVBoxLayout(UsersInGroupBox);
    users->addWidget(GroupUserList);

    auto* layout = new QVBoxLayout(GroupsPage);
    layout->addWidget(GroupBox);
    layout->addWidget(UsersInGroupBox);
    layout->addStretch(1);
    return GroupsPage;
}

QWidget* TUserAndGroupAccountsForm::BuildPasswordPage()
{
    PasswordPage = Named(new QWidget(this), u"PasswordPage"_s);
    PasswordBox = Named(new QGroupBox(u"Password Entry"_s, PasswordPage), u"PasswordBox"_s);
    CurrentUserName = Named(new QLineEdit(PasswordBox), u"CurrentUserName"_s);
    OldPassword = Named(new QLineEdit(PasswordBox), u"OldPassword"_s);
    NewPassword = Named(new QLineEdit(PasswordBox), u"NewPassword"_s);
    ConfirmPassword = Named(new QLineEdit(PasswordBox), u"ConfirmPassword"_s);
    CurrentUserName->setReadOnly(true);
    auto* fields = new QFormLayout(PasswordBox);
    // A plain label, since the read-only name needs no shortcut; AccountsDialog fills the field.
    fields->addRow(new QLabel(u"Current User:"_s, PasswordBox), CurrentUserName);
    fields->addRow(BuddyLabel(u"&Old Password:"_s, OldPassword), OldPassword);
    fields->addRow(BuddyLabel(u"&New Password:"_s, NewPassword), NewPassword);
    fields->addRow(BuddyLabel(u"&Verify:"_s, ConfirmPassword), ConfirmPassword);
    // The three password fields are masked, while the user name stays readable.
    for (QLineEdit* edit : {OldPassword, NewPassword, ConfirmPassword})
        edit->setEchoMode(QLineEdit::Password);

    auto* layout = new QVBoxLayout(PasswordPage);
    layout->addWidget(PasswordBox);
    layout->addStretch(1);
    return PasswordPage;
}

void TUserAndGroupAccountsForm::ConnectHandlers()
{
    using Form = TUserAndGroupAccountsForm;
    // currentTextChanged fires on every change of the combo's text, so both pages follow the
    // chosen user or group.
    connect(SelectedUserName, &QComboBox::currentTextChanged, this, &Form::UserNameChange);
    connect(GroupName, &QComboBox::currentTextChanged, this, &Form::GroupNameChange);
    connect(NewUserBtn, &QPushButton::clicked, this, &Form::NewUserBtnClick);
    connect(DeleteUserBtn, &QPushButton::clicked, this, &Form::DeleteUserBtnClick);
    connect(ClearPasswordBtn, &QPushButton::clicked, this, &Form::ClearPasswordBtnClick);
    connect(AddGroupBtn, &QPushButton::clicked, this, &Form::AddGroup);
    connect(RemoveGroupBtn, &QPushButton::clicked, this, &Form::RemoveGroup);
    connect(ClearGroupBtn, &QPushButton::clicked, this, &Form::ClearGroupBtnClick);
    connect(NewGroupBtn, &QPushButton::clicked, this, &Form::NewGroupBtnClick);
    connect(DeleteGroupBtn, &QPushButton::clicked, this, &Form::DeleteGroupBtnClick);
    // A double click or a drop joins the user to the groups chosen, or takes him out of them.
    connect(AvailableGroups, &QListWidget::itemDoubleClicked, this, &Form::AddGroup);
    connect(GroupUserList, &QListWidget::itemDoubleClicked, this, &Form::AddGroup);
    connect(MemberOf, &QListWidget::itemDoubleClicked, this, &Form::RemoveGroup);
    // Dropping onto MemberOf joins the user to the dragged groups; dropping onto AvailableGroups
    // or GroupUserList takes him out.
    connect(MemberOf, &TDragListBox::Dropped, this, &Form::AddGroup);
    connect(AvailableGroups, &TDragListBox::Dropped, this, &Form::RemoveGroup);
    connect(GroupUserList, &TDragListBox::Dropped, this, &Form::RemoveGroup);
}

void TUserAndGroupAccountsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only the show from ShowModal reloads, so the state built up while the dialog is open is
    // kept.
    if (event->spontaneous())
        return;
    // Groups are loaded before UserNameChange so the available list is current when memberships
    // are shown; SetAdministrator has to be called before the show, as AccountsDialog does.
    FillGroups();
    UserNameChange();
    // UserNameChange leaves the group buttons alone, so all eight are switched off here; later
    // name changes keep the delete and clear-password buttons off because they test
    // FAdministrator.
    if (!FAdministrator)
        DisableAdministration();
}

void TUserAndGroupAccountsForm::FillGroups()
{
    QStringList groups;
    // The lists are refilled even when the call fails, with whatever names groups holds by then.
    RunHandler(FPrompts, [&] { FSecurity.GetGroupList(groups); });
    AvailableGroups->clear();
    AvailableGroups->addItems(groups);
    GroupName->SetEntries(groups);
}

void TUserAndGroupAccountsForm::DisableAdministration()
{
    for (QPushButton* button : {AddGroupBtn, RemoveGroupBtn, ClearGroupBtn, NewUserBtn,
                                DeleteUserBtn, ClearPasswordBtn, NewGroupBtn, DeleteGroupBtn})
        button->setEnabled(false);
}

bool TUserAndGroupAccountsForm::IsProtectedUser(const QString& user) const
{
    // Nothing is protected once CanRemoveAdminUser is true; otherwise only the exact name Admin
    // is.
    return !FSecurity.CanRemoveAdminUser() && user == AdminUser;
}

bool TUserAndGroupAccountsForm::IsProtectedGroup(const QString& group) const
{
    // Unlike the user, the protected group is whatever AdminAccount returns.
    return !FSecurity.CanRemoveAdminUser() && group == FSecurity.AdminAccount();
}

// ---- Users ----

void TUserAndGroupAccountsForm::ShowUserGroups(const QString& user)
{
    // An empty name clears the list without a server call.
    if (user.isEmpty())
        MemberOf->clear();
    else
        FSecurity.ShowUserGroups(user, *MemberOf);
}

void TUserAndGroupAccountsForm::UserNameChange()
{
    const QString user = SelectedUserName->ChosenName();
    // Clearing the password stays allowed for the protected user; only deleting him is barred.
    DeleteUserBtn->setEnabled(FAdministrator && !user.isEmpty() && !IsProtectedUser(user));
    ClearPasswordBtn->setEnabled(FAdministrator && !user.isEmpty());
    RunHandler(FPrompts, [&] { ShowUserGroups(user); });
}

void TUserAndGroupAccountsForm::AddGroup()
{
    const QString user = SelectedUserName->ChosenName();
    const QStringList groups = AvailableGroups->SelectedNames();
    // Double clicks and drops still arrive while the buttons are disabled, so this FAdministrator
    // test is what stops a non-administrator; no user or no selection also does nothing.
    if (user.isEmpty() || groups.isEmpty() || !FAdministrator)
        return;
    // The memberships are redrawn once, after all the selected groups have been sent.
    RunHandler(FPrompts, [&] {
        for (const QString& group : groups)
            FSecurity.AddUserToGroup(user, group);
        ShowUserGroups(user);
    });
}

void TUserAndGroupAccountsForm::RemoveGroup()
{
    const QString user = SelectedUserName->ChosenName();
    const QStringList groups = MemberOf->SelectedNames();
    if (user.isEmpty() || groups.isEmpty() || !FAdministrator)
        return;
    RunHandler(FPrompts, [&] {
        for (const QString& group : groups) {
            // Only the pair of protected user and protected group is refused, with one warning per
            // such group; removing Admin from the admin group and from another group warns once
            // and removes the other.
            if (IsProtectedUser(user) && IsProtectedGroup(group))
                FPrompts.Warning(AdminGroupWarning);
            else
                FSecurity.RemoveUserFromGroup(user, group);
        }
        ShowUserGroups(user);
    });
}

void TUserAndGroupAccountsForm::ClearGroupBtnClick()
{
    const QString user = SelectedUserName->ChosenName();
    // With no user or no memberships shown, no server call is made.
    if (user.isEmpty() || MemberOf->count() == 0)
        return;
    RunHandler(FPrompts, [&] {
        FSecurity.RemoveUserFromAllGroups(user);
        MemberOf->clear();
        ShowUserGroups(user);
        // After all groups are cleared, the protected user is put back into the admin group and a
        // warning is shown, so he never stays outside it.
        if (!IsProtectedUser(user))
            return;
        FSecurity.AddUserToGroup(user, FSecurity.AdminAccount());
        ShowUserGroups(user);
        FPrompts.Warning(AdminGroupWarning);
    });
}

void TUserAndGroupAccountsForm::ClearPasswordBtnClick()
{
    const QString user = SelectedUserName->ChosenName();
    // Nothing happens unless a user is chosen and the question is confirmed.
    if (user.isEmpty() || !FPrompts.ConfirmYesNo(ClearPasswordQuestion.arg(user)))
        return;
    RunHandler(FPrompts, [&] { FSecurity.ClearPassword(user); });
}

void TUserAndGroupAccountsForm::NewUserBtnClick()
{
    const QString user = FSecurity.AddUserDialog(this);
    // An empty name means the add dialog was cancelled or the add failed.
    if (user.isEmpty())
        return;
    SelectedUserName->AddEntry(user);
    // UserNameChange is then called directly, so the buttons and memberships follow the new user.
    SelectedUserName->SetTextQuietly(user);
    UserNameChange();
}

void TUserAndGroupAccountsForm::DeleteUserBtnClick()
{
    const QString user = SelectedUserName->ChosenName();
    // Checked before the empty test; an empty name is never protected, since it differs from
    // Admin.
    if (IsProtectedUser(user)) {
        FPrompts.Warning(DeleteAdminWarning);
        return;
    }
    if (user.isEmpty() || !FPrompts.ConfirmYesNo(DeleteUserQuestion.arg(user)))
        return;
    // The combo box and the lists change only after the server has deleted the user.
    if (!RunHandler(FPrompts, [&] { FSecurity.DeleteUser(user); }))
        return;
    SelectedUserName->RemoveEntry(user);
    SelectedUserName->SetTextQuietly(QString());
    UserNameChange();
}

// ---- Groups ----

void TUserAndGroupAccountsForm::ShowGroupMembers(const QString& group)
{
    QStringList members;
    if (!group.isEmpty())
        FSecurity.GetGroupMembers(group, members);
    // The list is cleared only after the members have been fetched.
    GroupUserList->clear();
    GroupUserList->addItems(members);
}

void TUserAndGroupAccountsForm::GroupNameChange()
{
    const QString group = GroupName->ChosenName();
    // Deletion needs an administrator, a chosen group and a group other than the protected one.
    DeleteGroupBtn->setEnabled(FAdministrator && !group.isEmpty() && !IsProtectedGroup(group));
    RunHandler(FPrompts, [&] { ShowGroupMembers(group); });
}

void TUserAndGroupAccountsForm::NewGroupBtnClick()
{
    const QString group = FSecurity.AddGroupDialog(this);
    if (group.isEmpty())
        return;
    GroupName->AddEntry(group);
    // The new group also goes into AvailableGroups, so users can be assigned to it at once.
    AvailableGroups->addItem(group);
    GroupName->SetTextQuietly(group);
    GroupNameChange();
}

void TUserAndGroupAccountsForm::DeleteGroupBtnClick()
{
    const QString group = GroupName->ChosenName();
    if (group.isEmpty())
        return;
    QStringList members;
    // Members are fetched only to choose the question; if the fetch fails, nothing is asked or
    // deleted.
    if (!RunHandler(FPrompts, [&] { FSecurity.GetGroupMembers(group, members); }))
        return;
    const QString& question =
        members.isEmpty() ? DeleteGroupQuestion : DeleteGroupWithUsersQuestion;
    if (!FPrompts.ConfirmYesNo(question.arg(group)))
        return;
    if (!RunHandler(FPrompts, [&] { FSecurity.DeleteGroup(group); }))
        return;
    // The deleted group leaves the Users page lists too; the empty name then passed to
    // GroupNameChange clears GroupUserList and disables Delete.
    RemoveName(*AvailableGroups, group);
    RemoveName(*MemberOf, group);
    GroupName->RemoveEntry(group);
    GroupName->SetTextQuietly(QString());
    GroupNameChange();
}

void TUserAndGroupAccountsForm::CancelBtnClick()
{
    // Membership and account changes have already reached the server, so Cancel only skips the
    // password change from the third page.
    reject();
}
