/*
 * Talks to the server's security module through one request dataset. Each account call puts the
 * module name before the method and opens it, so a connection must be attached first or
 * RequireConnection throws. Answers come back either as rows, read into lists and widgets, or as
 * output parameters read by name. It also keeps the configured servers, read from one or several
 * files, and hands those of the chosen connection to a TDBConnection.
 */
#include "client/security/AstaSecurity.h"

#include "client/data/DBConnection.h"
#include "client/data/SqlQuote.h"
#include "client/security/ServerCall.h"
#include "client/ui/prompts/Prompts.h"

#include <QListWidget>
#include <QLocale>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

// With ap present, hh counts 1 to 12, so 14:05:09 shows as 02:05:09 pm.
QString FormatLogonDate(const QDateTime& dateTime)
{
    // The C locale keeps "am"/"pm" whatever the desktop's language.
    return QLocale::c().toString(dateTime, u"dd/MM/yyyy hh:mm:ss ap"_s);
}

TAstaSecurity::TAstaSecurity(TPrompts& prompts, QObject* parent)
    : TSecurity(prompts, parent)
{}

TAstaSecurity::~TAstaSecurity() = default;

void TAstaSecurity::SetDataConnection(TDBConnection* connection)
{
    // The socket is kept apart from the request so AttachConnection can set it on the request
    // again.
    FAstaClientSocket = connection;
    FRequest.SetConnection(connection);
}

void TAstaSecurity::SetServerModule(const QString& name)
{
    FServerModule = name;
    FPermissions.SetServerModule(name);
}

// ---- Connection list ----

void TAstaSecurity::LoadConnections(const QString& fileName)
{
    // FConnectionFileFound records whether this one file was read.
    FConnectionFileFound = FConnections.LoadFromFile(fileName);
}

void TAstaSecurity::LoadConnections(const QStringList& fileNames)
{
    // Several files add up into one list that starts empty. The flag is set when at least one of
    // them was read, so one missing file among others does not clear it.
    FConnections.Clear();
    FConnectionFileFound = false;
    for (const QString& fileName : fileNames) {
        if (FConnections.AppendFromFile(fileName))
            FConnectionFileFound = true;
    }
}

void TAstaSecurity::ApplyConnection(TDBConnection& connection)
{
    QList<TDBConnection::TServer> servers;
    for (const TConnection& entry : FConnections.Servers(Connection()))
        servers.append({entry.Host, static_cast<quint16>(entry.Port), {entry.Tls, entry.CaFile}});
    // With no servers for the chosen connection, the connection keeps the servers it had.
    if (!servers.isEmpty())
        connection.SetServers(servers);
}

void TAstaSecurity::GetConnectionNames(QStringList& list)
{
    list.append(FConnections.Names());
}

// ---- Calls ----

void TAstaSecurity::RequireConnection() const
{
    // Before AttachConnection there is nothing to send through.
    if (!FRequest.Connection())
        throw TDBError(u"No Socket! or Socket Not Active"_s);
}

TDBQuery& TAstaSecurity::Call(const QString& method, const QList<TValue>& inputs)
{
    RequireConnection();
    OpenServerMethod(FRequest, FServerModule + method, inputs);
    return FRequest;
}

void TAstaSecurity::ChangeAccounts(const QString& method, const QStringList& values)
{
    Call(method, TextValues(values));
}

void TAstaSecurity::AddGroup(const QString& groupName)
{
    ChangeAccounts(u".AddGroup"_s, {groupName});
}

void TAstaSecurity::AddUser(const QString& userName, const QString& password,
                            const QString& confirmation)
{
    ChangeAccounts(u".AddUser"_s, {userName, password, confirmation});
}

void TAstaSecurity::AddUserToGroup(const QString& userName, const QString& groupName)
{
    ChangeAccounts(u".AddUserToGroup"_s, {userName, groupName});
}

void TAstaSecurity::ClearPassword(const QString& userName)
{
    ChangeAccounts(u".ClearPassword"_s, {userName});
}

void TAstaSecurity::DeleteGroup(const QString& groupName)
{
    ChangeAccounts(u".DeleteGroup"_s, {groupName});
}

void TAstaSecurity::DeleteUser(const QString& userName)
{
    ChangeAccounts(u".DeleteUser"_s, {userName});
}

void TAstaSecurity::RemoveUserFromAllGroups(const QString& userName)
{
    ChangeAccounts(u".RemoveUserFromAllGroups"_s, {userName});
}

void TAstaSecurity::RemoveUserFromGroup(const QString& userName, const QString& groupName)
{
    ChangeAccounts(u".RemoveUserFromGroup"_s, {userName, groupName});
}

bool TAstaSecurity::CheckDatabaseLogon()
{
    return true;
}

bool TAstaSecurity::CheckTableLogon()
{
    // The after-logon handler, when set, runs on each table logon before success is reported.
    if (OnAfterLogon)
        OnAfterLogon(*this);
    return true;
}

void TAstaSecurity::GetGroupList(QStringList& list)
{
    list.clear();
    AppendColumn(Call(u".GroupList"_s), u"GroupName"_s, list);
}

void TAstaSecurity::GetUserList(QStringList& list)
{
    list.clear();
    AppendColumn(Call(u".UserList"_s, {TValue::Text(Username())}), u"UserName"_s, list);
}

void TAstaSecurity::GetUserGroups(const QString& userName, QStringList& list)
{
    list.clear();
    AppendColumn(Call(u".UserGroupList"_s, {TValue::Text(userName)}), u"GroupName"_s, list);
}

void TAstaSecurity::ShowUserGroups(const QString& userName, QListWidget& memberOf)
{
    // The call runs before the widget is cleared, so a failing server call leaves the previous
    // groups shown.
    TDBQuery& rows = Call(u".UserGroupList"_s, {TValue::Text(userName)});
    memberOf.clear();
    QStringList groups;
    AppendColumn(rows, u"GroupName"_s, groups);
    memberOf.addItems(groups);
}

void TAstaSecurity::GetActiveUsers(QTreeWidget& list)
{
    list.clear();
    TDBQuery& rows = Call(u".ActiveUserList"_s);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        auto* item = new QTreeWidgetItem(&list);
        item->setText(0, rows.FieldByName(u"UserName"_s).AsString());
        item->setText(1, FormatLogonDate(rows.FieldByName(u"LogonDate"_s).AsQDateTime()));
    }
}

void TAstaSecurity::AttachConnection()
{
    FRequest.SetConnection(FAstaClientSocket);
    SetServerModule(u"SecurityDM"_s);
}

void TAstaSecurity::LogonUser(bool loggingOn)
{
    try {
        // Serves both logging on and off, as loggingOn says; any std::exception is dropped in
        // either case.
        Call(u".LogonUser"_s, {TValue::Text(Username()), TValue::Bool(loggingOn)});
    } catch (const std::exception&) {
        // Logging off while the connection is down (closing the program) stays silent.
    }
}

bool TAstaSecurity::UserInGroup(const QString& groupName)
{
    TDBQuery& result = Call(u".UserInGroup"_s, TextValues({Username(), groupName}));
    // The answer comes back in output parameter "2" and is read before the dataset is closed.
    const bool member = result.ParamByName(u"2"_s).AsBoolean();
    result.Close();
    return member;
}

bool TAstaSecurity::ChangePassword(const QString& oldPassword, const QString& newPassword,
                                   const QString& confirmation)
{
    // All three empty means nothing was entered: no server call is made, and the result is false.
    if (oldPassword.isEmpty() && newPassword.isEmpty() && confirmation.isEmpty())
        return false;
    TDBQuery& result = Call(u".ChangePassword"_s,
                            TextValues({Username(), oldPassword, newPassword, confirmation}));
    // An empty reason in parameter "4" means the server accepted the change; otherwise the reason
    // is shown as a warning and the result is false.
    const QString reason = result.ParamByName(u"4"_s).AsString();
    if (reason.isEmpty())
        return true;
    Prompts().Warning(reason);
    return false;
}

void TAstaSecurity::GetGroupMembers(const QString& groupName, QStringList& list)
{
    list.clear();
    RequireConnection();
    // Unlike Call, this runs plain SQL on the request. The server method and params are cleared so
    // the earlier call's settings do not carry over.
    FRequest.Close();
    FRequest.SetServerMethod(QString());
    FRequest.ClearParams();
    FRequest.SetSql({u"select username from sysusergroup where groupname=%1"_s.arg(
        QuotedSql(groupName.toUpper()))});
    FRequest.Open();
    // Reads column 0, the selected username, into the list.
    AppendColumn(FRequest, 0, list);
}
