#pragma once

#include "client/data/DBQuery.h"
#include "client/security/AstaPermissions.h"
#include "client/security/ConnectionList.h"
#include "client/security/Security.h"

#include <QDateTime>

class TDBConnection;

// A logon time as the who's-logged-on list shows it: "05/03/2004 02:07:09 pm".
QString FormatLogonDate(const QDateTime& dateTime);

// The security component over the client's server connection: every question and change
// is a method of the server's security module, called through one request dataset that the
// rights list shares. It also keeps the named connections read from connection.dat.
class TAstaSecurity : public TSecurity {
    Q_OBJECT
public:
    explicit TAstaSecurity(TPrompts& prompts, QObject* parent = nullptr);
    ~TAstaSecurity() override;

    // The server connection the calls go through.
    TDBConnection* AstaClientSocket() const { return FAstaClientSocket; }
    void SetAstaClientSocket(TDBConnection* connection) { FAstaClientSocket = connection; }
    TDBConnection* DataConnection() const { return FAstaClientSocket; }
    // Also points the request dataset at the connection.
    void SetDataConnection(TDBConnection* connection);
    // The module whose methods are called ("AstaDataModule" once logged on); the rights list
    // follows it.
    QString ServerModule() const { return FServerModule; }
    void SetServerModule(const QString& name);
    // The dataset every call of the component and of its rights list goes through.
    TDBQuery& Request() { return FRequest; }

    // Reads the connection list; a missing file leaves it empty.
    void LoadConnections(const QString& fileName);
    // One list of the entries of every file that exists, in the files' order (the user's own
    // before the system's, so a name of the user's wins); found when any exists.
    void LoadConnections(const QStringList& fileNames);
    bool ConnectionFileFound() const { return FConnectionFileFound; }
    TConnectionList& Connections() { return FConnections; }
    // Gives the connection every entry named exactly as Connection(), in file order, as the
    // servers it tries; host and port are the first's. Without one the connection keeps its
    // address.
    void ApplyConnection(TDBConnection& connection);

    void AddGroup(const QString& groupName) override;
    void AddUser(const QString& userName, const QString& password,
                 const QString& confirmation) override;
    void AddUserToGroup(const QString& userName, const QString& groupName) override;
    void ClearPassword(const QString& userName) override;
    void DeleteGroup(const QString& groupName) override;
    void DeleteUser(const QString& userName) override;
    bool CheckDatabaseLogon() override;
    bool CheckTableLogon() override;
    void GetGroupList(QStringList& list) override;
    void GetUserList(QStringList& list) override;
    void GetActiveUsers(QTreeWidget& list) override;
    // Points the request dataset at AstaClientSocket and addresses the module "SecurityDM".
    void AttachConnection() override;
    void LogonUser(bool loggingOn) override;
    void GetConnectionNames(QStringList& list) override;
    void RemoveUserFromAllGroups(const QString& userName) override;
    void RemoveUserFromGroup(const QString& userName, const QString& groupName) override;
    void ShowUserGroups(const QString& userName, QListWidget& memberOf) override;
    bool UserInGroup(const QString& groupName) override;
    bool ChangePassword(const QString& oldPassword, const QString& newPassword,
                        const QString& confirmation) override;
    // The one plain query: the members of the group, asked for by its upper-case name.
    void GetGroupMembers(const QString& groupName, QStringList& list) override;
    void GetUserGroups(const QString& userName, QStringList& list) override;

    TPermissions& Permissions() override { return FPermissions; }

private:
    void RequireConnection() const;
    // Opens the method of the module with the input parameters.
    TDBQuery& Call(const QString& method, const QList<TValue>& inputs = {});
    // The account changes: text parameters only, nothing read back.
    void ChangeAccounts(const QString& method, const QStringList& values);

    TDBConnection* FAstaClientSocket = nullptr;
    QString FServerModule;
    TDBQuery FRequest;
    TAstaPermissions FPermissions{FRequest};
    TConnectionList FConnections;
    bool FConnectionFileFound = false;
};
