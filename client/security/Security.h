#pragma once

#include "client/security/PermissionItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QListWidget;
class QTreeWidget;
class QWidget;
class TPermissions;
class TPrompts;

// The security component: who is logged on, the questions about users and groups, the
// account changes, the protected objects the program registers and the user's rights.
// This part holds the settings and what needs no server; how each call reaches the server
// is up to the derived class.
class TSecurity : public QObject {
    Q_OBJECT
public:
    explicit TSecurity(TPrompts& prompts, QObject* parent = nullptr);
    ~TSecurity() override;

    // ---- Settings ----
    // The logged-on user; sent as the user of most calls.
    QString Username() const { return FUsername; }
    void SetUsername(const QString& name) { FUsername = name; }
    // The password typed at logon, handed to the connection's login.
    QString Password() const { return FPassword; }
    void SetPassword(const QString& password) { FPassword = password; }
    // A name from the connection list, or a host name and port joined by a colon.
    QString Connection() const { return FConnection; }
    void SetConnection(const QString& connection) { FConnection = connection; }
    // Set when the connection was given on the command line: the logon's box then starts
    // with it even when it is no name of the connection list.
    bool ConnectionGiven() const { return FConnectionGiven; }
    void SetConnectionGiven(bool given) { FConnectionGiven = given; }
    // The administrators' group.
    QString AdminAccount() const { return FAdminAccount; }
    void SetAdminAccount(const QString& group) { FAdminAccount = group; }
    // Shown when the logon dialog gives up.
    QString LogonFailureMessage() const { return FLogonFailureMessage; }
    void SetLogonFailureMessage(const QString& text) { FLogonFailureMessage = text; }
    // Which checks the logon dialog runs on a confirmation.
    bool UseDatabaseConnection() const { return FUseDatabaseConnection; }
    void SetUseDatabaseConnection(bool use) { FUseDatabaseConnection = use; }
    bool UseTableConnection() const { return FUseTableConnection; }
    void SetUseTableConnection(bool use) { FUseTableConnection = use; }
    // Shows the hint of the change-password dialog.
    bool PasswordRequired() const { return FPasswordRequired; }
    void SetPasswordRequired(bool required) { FPasswordRequired = required; }
    // Lifts the protections of the user Admin in the accounts dialog.
    bool CanRemoveAdminUser() const { return FCanRemoveAdminUser; }
    void SetCanRemoveAdminUser(bool can) { FCanRemoveAdminUser = can; }
    // Whether the logon dialog starts with its connection row visible.
    bool ShowConnectionList() const { return FShowConnectionList; }
    void SetShowConnectionList(bool show) { FShowConnectionList = show; }
    // When not empty, these replace the captions of the logon dialog's labels.
    QString UserNameTitle() const { return FUserNameTitle; }
    void SetUserNameTitle(const QString& title) { FUserNameTitle = title; }
    QString PasswordTitle() const { return FPasswordTitle; }
    void SetPasswordTitle(const QString& title) { FPasswordTitle = title; }
    QString ConnectionTitle() const { return FConnectionTitle; }
    void SetConnectionTitle(const QString& title) { FConnectionTitle = title; }
    // Raised by CheckTableLogon.
    std::function<void(TSecurity&)> OnAfterLogon;

    // ---- Users, groups and accounts ----
    virtual void AddGroup(const QString& groupName) = 0;
    // Appends a protected object; its ID is its place in the registration order, from 1.
    virtual void RegisterObject(const QString& name, int allowedRights);
    virtual void AddUser(const QString& userName, const QString& password,
                         const QString& confirmation) = 0;
    virtual void AddUserToGroup(const QString& userName, const QString& groupName) = 0;
    virtual void ClearPassword(const QString& userName) = 0;
    virtual void DeleteGroup(const QString& groupName) = 0;
    virtual void DeleteUser(const QString& userName) = 0;
    virtual bool CheckDatabaseLogon() = 0;
    virtual bool CheckTableLogon() = 0;
    // The list is emptied first.
    virtual void GetGroupList(QStringList& list) = 0;
    // The list is emptied first; which users come back depends on who asks.
    virtual void GetUserList(QStringList& list) = 0;
    // Who is logged on: the user's name as the caption, the logon time in the second column.
    virtual void GetActiveUsers(QTreeWidget& list) = 0;
    // Makes the request dataset use the server connection.
    virtual void AttachConnection() = 0;
    // Records a logon (true) or logoff (false) with the server; never fails.
    virtual void LogonUser(bool loggingOn) = 0;
    // Appends the names of the connection list; the list is not emptied.
    virtual void GetConnectionNames(QStringList& list) = 0;
    virtual void RemoveUserFromAllGroups(const QString& userName) = 0;
    virtual void RemoveUserFromGroup(const QString& userName, const QString& groupName) = 0;
    // Refills the accounts dialog's list of the user's groups.
    virtual void ShowUserGroups(const QString& userName, QListWidget& memberOf) = 0;
    // The logon dialog; true when the user confirmed a logon.
    virtual bool ExecuteLogon();
    // Whether the logged-on user belongs to the group.
    virtual bool UserInGroup(const QString& groupName) = 0;
    // Changes the logged-on user's password; a refusal is shown as a warning with the
    // server's reason. False as well when all three are empty (nothing is sent).
    virtual bool ChangePassword(const QString& oldPassword, const QString& newPassword,
                                const QString& confirmation) = 0;
    // The list is emptied first.
    virtual void GetGroupMembers(const QString& groupName, QStringList& list) = 0;
    virtual void GetUserGroups(const QString& userName, QStringList& list) = 0;

    // ---- Dialogs ----
    // Every dialog is modal over `owner` and shown through the prompts; a failure of the
    // server is shown with its own text and leaves the dialog open.
    // Users, groups and memberships; a new password typed on its last page is set on OK.
    void AccountsDialog(QWidget* owner);
    // Shown again after a refusal, and after OK with nothing typed, until a change is
    // accepted or the user cancels.
    void ChangePasswordDialog(QWidget* owner);
    void WhoIsOnDialog(QWidget* owner);
    void PermissionsDialog(QWidget* owner);
    // The name of the user or group added; empty when cancelled or refused by the server.
    QString AddUserDialog(QWidget* owner);
    QString AddGroupDialog(QWidget* owner);

    // ---- Rights ----
    // The registered objects with the rights each allows, in registration order.
    const QList<TPermissionItem>& RegisteredObjects() const { return FRegisteredObjects; }
    // The logged-on user's rights.
    virtual TPermissions& Permissions() = 0;

protected:
    TPrompts& Prompts() { return FPrompts; }

private:
    TPrompts& FPrompts;
    QString FUsername;
    QString FPassword;
    QString FConnection = QStringLiteral("LocalHost");
    bool FConnectionGiven = false;
    QString FAdminAccount = QStringLiteral("Admin");
    QString FLogonFailureMessage = QStringLiteral(
        "You have entered an incorrect password 3 times. This application will now close.");
    bool FUseDatabaseConnection = false;
    bool FUseTableConnection = true;
    bool FPasswordRequired = false;
    bool FCanRemoveAdminUser = false;
    bool FShowConnectionList = true;
    QString FUserNameTitle;
    QString FPasswordTitle;
    QString FConnectionTitle;
    QList<TPermissionItem> FRegisteredObjects;
};
