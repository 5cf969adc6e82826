/*
 * Serves the security methods the client calls to list and manage users, groups, memberships,
 * passwords and permission rights. RegisterSecurityModule walks a constant table of handlers and
 * registers each under the module name, then adds an alias. Admin-only handlers are wrapped so the
 * caller's Admin membership is checked before they run. Each handler reads positional parameters
 * from the call context and validates them. It then fills the context's result set, sets a
 * numbered output parameter, or makes one change through TSecurityStore inside its own
 * transaction. Format checks run before that transaction opens, checks against existing users and
 * groups run inside it, and a log line is written only after a change commits.
 */
#include "server/modules/SecurityModule.h"

#include "server/core/CallContext.h"
#include "server/core/ClientSession.h"
#include "server/core/SecurityStore.h"
#include "server/core/Server.h"
#include "server/core/ServerLog.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/PasswordHash.h"
#include "server/schema/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The module name every method below is registered under; the alias further down maps onto the
// same methods.
const QString ModuleName = u"SecurityDM"_s;
// The name the client addresses the module by once it is logged on.
const QString ModuleAlias = u"AstaDataModule"_s;

// Widths of the name columns, as the tables declare them.
constexpr int UserNameWidth = 20;
// These widths both limit new names in CheckNewName and size the text columns of the result sets,
// including the UserName column of the active-session list.
constexpr int GroupNameWidth = 50;

// ---- Checks -------------------------------------------------------------------------------

// The tables compare names without regard to case, so "admin" is the same account.
bool IsAdminName(const QString& name)
{
    return name.compare(Schema::AdminName, Qt::CaseInsensitive) == 0;
}

// Asks the server whether the session's own user is in the group named Schema::AdminName; any user
// name the call passes as a parameter plays no part.
bool CallerIsAdmin(TCallContext& context)
{
    return context.Server().UserInGroup(context.Session().UserName(), Schema::AdminName);
}

// Wrapped around each admin-only method at registration, so it runs before the handler reads any
// parameter; the handlers themselves do not repeat the check.
void RequireAdmin(TCallContext& context)
{
    if (!CallerIsAdmin(context))
        throw TDbError(u"Only members of the group Admin may change users, groups and "
                       "permissions"_s);
}

// Accepts only ASCII letters, digits and the space, so an apostrophe, hyphen, underscore or
// accented letter is refused, and the error names that character.
bool IsNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u' ';
}

enum class TNameKind { User, Group };

QString KindText(TNameKind kind)
{
    return kind == TNameKind::User ? u"user"_s : u"group"_s;
}

int MaxNameLength(TNameKind kind)
{
    return kind == TNameKind::User ? UserNameWidth : GroupNameWidth;
}

// A new user or group name: the characters the account dialogs let one type, and no
// longer than its column.
void CheckNewName(const QString& name, TNameKind kind)
{
    // Trimming only for this test rejects names made of spaces alone, but a name with leading or
    // trailing spaces passes and is stored as typed.
    if (name.trimmed().isEmpty())
        throw TDbError(u"The %1 name cannot be empty"_s.arg(KindText(kind)));
    // Length is tested before the characters, so an overlong name that also has a bad character
    // reports its length; size() counts UTF-16 units, so 21 fail for a user and 51 for a group.
    if (name.size() > MaxNameLength(kind))
        throw TDbError(
            u"A %1 name has at most %2 characters"_s.arg(KindText(kind)).arg(MaxNameLength(kind)));
    for (const QChar c : name) {
        if (!IsNameCharacter(c))
            throw TDbError(u"A %1 name may hold only the letters A to Z, digits and spaces; "
                           "\"%2\" is not allowed"_s.arg(KindText(kind), c));
    }
}

// Users and groups share one name space, as the rights table names either.
void CheckNameIsFree(TSecurityStore& store, const QString& name, TNameKind kind)
{
    // Both lookups always run, so a clash with the other kind gets its own message: adding the
    // group Sales while a user Sales exists reports that there is already a user called Sales.
    const bool user = !store.FindUser(name).isEmpty();
    const bool group = !store.FindGroup(name).isEmpty();
    if (kind == TNameKind::User ? user : group)
        throw TDbError(u"The %1 %2 already exists"_s.arg(KindText(kind), name));
    if (user || group)
        throw TDbError(u"There is already a %1 called %2; users and groups cannot share a "
                       "name"_s.arg(KindText(user ? TNameKind::User : TNameKind::Group), name));
}

// Resolves a name that must already exist and returns the name as FindUser gives it back; callers
// pass that returned name to the store instead of the caller's own text.
QString ExistingUser(TSecurityStore& store, const QString& name)
{
    const QString stored = store.FindUser(name);
    if (stored.isEmpty())
        throw TDbError(u"There is no user called %1"_s.arg(name));
    return stored;
}

QString ExistingGroup(TSecurityStore& store, const QString& name)
{
    const QString stored = store.FindGroup(name);
    if (stored.isEmpty())
        throw TDbError(u"There is no group called %1"_s.arg(name));
    return stored;
}

// Users are looked up first, so if a user and a group ever shared a name the user would be chosen;
// CheckNameIsFree keeps the names added through this module apart.
QString ExistingUserOrGroup(TSecurityStore& store, const QString& name)
{
    const QString user = store.FindUser(name);
    if (!user.isEmpty())
        return user;
    const QString group = store.FindGroup(name);
    if (group.isEmpty())
        throw TDbError(u"There is no user or group called %1"_s.arg(name));
    return group;
}

// ---- Parameters and results ---------------------------------------------------------------

const TValue& RequireValue(TCallContext& context, int position, const QString& what)
{
    // RequireText serves only as the presence check here; its text is discarded and the raw value
    // is returned so callers can read numbers and flags from it.
    context.RequireText(position, what); // throws when the parameter is missing
    return context.At(position);
}

// An integer parameter, sent as a number or as its text.
int RequireInt(TCallContext& context, int position, const QString& what)
{
    const TValue& value = RequireValue(context, position, what);
    // A value of any non-text type is read with AsInteger and narrowed to int by the cast; text is
    // trimmed and parsed, so " 12 " gives 12 while "12.5" or an empty string throws.
    if (value.Type() != TFieldType::Text && value.Type() != TFieldType::Memo)
        return static_cast<int>(value.AsInteger());
    bool ok = false;
    const int number = value.AsString().trimmed().toInt(&ok);
    if (!ok)
        throw TDbError(u"The %1 must be a whole number, not '%2'"_s.arg(what, value.AsString()));
    return number;
}

// Builds a one-column text result whose width matches the table column, with one row per name in
// the order the list holds them.
void SetNameRows(TCallContext& context, const QString& column, int width, const QStringList& names)
{
    TResultSet& result = context.Result();
    result.Columns = {TColumn{column, TFieldType::Text, width}};
    for (const QString& name : names)
        result.Rows.append(TRow{TValue::Text(name)});
}

// Two integer columns, ItemID and Permission, with one row per entry of the rights container in
// that container's own iteration order.
void SetRightRows(TCallContext& context, const TSecurityStore::TRights& rights)
{
    TResultSet& result = context.Result();
    result.Columns = {TColumn{u"ItemID"_s, TFieldType::Int, 0},
                      TColumn{u"Permission"_s, TFieldType::Int, 0}};
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        result.Rows.append(TRow{TValue::Int(it.key()), TValue::Int(it.value())});
}

// Runs one change of the security tables in its own transaction.
template <typename TWork>
void Change(TCallContext& context, TWork&& work)
{
    // The transaction opens before the store is made on the same database, so the checks the work
    // performs and its writes share it. Commit is reached only when the work returns; an exception
    // leaves the transaction uncommitted as it goes out of scope.
    TTransaction transaction(context.Db());
    TSecurityStore store(context.Db());
    work(store);
    transaction.Commit();
}

void Audit(TCallContext& context, const QString& what)
{
    // Prefixes the caller's session user name; handlers call it only after Change has returned, so
    // a refused or failed change leaves no line.
    ServerLog::Info(u"%1: %2"_s.arg(context.Session().UserName(), what));
}

// ---- Lists --------------------------------------------------------------------------------

// Administrators see every user; anyone else only himself (the dialogs that list users are
// for administrators).
void UserList(TCallContext& context)
{
    TSecurityStore store(context.Db());
    QStringList users;
    // A non-admin caller whose session name the store cannot find gets an empty list rather than
    // an error.
    if (CallerIsAdmin(context))
        users = store.Users();
    else if (const QString self = store.FindUser(context.Session().UserName()); !self.isEmpty())
        users.append(self);
    SetNameRows(context, u"UserName"_s, UserNameWidth, users);
}

void GroupList(TCallContext& context)
{
    // Any caller gets every group; unlike the user list, this list is not narrowed for non-admins.
    SetNameRows(context, u"GroupName"_s, GroupNameWidth, TSecurityStore(context.Db()).Groups());
}

void UserGroupList(TCallContext& context)
{
    // Any caller may ask for any user's groups; the name goes to the store as given, and whether
    // that user exists is not checked here.
    const QString user = context.RequireText(0, u"user name"_s);
    SetNameRows(context, u"GroupName"_s, GroupNameWidth,
                TSecurityStore(context.Db()).UserGroups(user));
}

// Every server of the database lists its sessions in one table, so the list holds them all.
void ActiveUserList(TCallContext& context)
{
    TResultSet& result = context.Result();
    result.Columns = {TColumn{u"UserName"_s, TFieldType::Text, UserNameWidth},
                      TColumn{u"LogonDate"_s, TFieldType::DateTime, 0}};
    for (const TActiveSession& session : context.Server().ActiveSessions())
        result.Rows.append(
            TRow{TValue::Text(session.UserName), TValue::DateTime(session.LogonDate)});
}

// ---- The caller's own session and account -------------------------------------------------

// Marks the caller's session; the user parameter is the session's own user anyway.
void LogonUser(TCallContext& context)
{
    // RequireValue throws when parameter 1 is missing; the flag is stored on the session and each
    // call is logged, whatever the session held before.
    const bool loggedOn = RequireValue(context, 1, u"logged-on flag"_s).AsBool();
    context.Session().SetLoggedOn(loggedOn);
    Audit(context, loggedOn ? u"logged on"_s : u"logged off"_s);
}

void UserInGroup(TCallContext& context)
{
    const QString user = context.RequireText(0, u"user name"_s);
    const QString group = context.RequireText(1, u"group name"_s);
    // Parameters 0 and 1 are inputs and the answer goes to output parameter 2; the server decides
    // membership, so any caller can test any user.
    context.SetOut(u"2"_s, TValue::Bool(context.Server().UserInGroup(user, group)));
}

// Why the password change cannot be made; empty when it can.
QString PasswordChangeRefusal(TCallContext& context, const QString& user)
{
    // The checks stop at the first refusal, in this order: another user's account (compared
    // without regard to case), a confirmation mismatch, then the old password. The old password is
    // verified only when the first two checks pass, and a missing parameter still throws through
    // RequireText instead of becoming a refusal.
    if (user.compare(context.Session().UserName(), Qt::CaseInsensitive) != 0)
        return u"You can change only your own password."_s;
    if (context.RequireText(2, u"new password"_s) !=
        context.RequireText(3, u"password confirmation"_s))
        return u"The new password and its confirmation do not match."_s;
    if (!context.Server().VerifyPassword(user, context.RequireText(1, u"old password"_s)))
        return u"The old password is not correct."_s;
    return {};
}

// Refusals are answered as the reason in output parameter 4, not as errors.
void ChangePassword(TCallContext& context)
{
    const QString user = context.RequireText(0, u"user name"_s);
    const QString reason = PasswordChangeRefusal(context, user);
    if (reason.isEmpty()) {
        // The hash is made before the transaction opens; the store gets the user name as the
        // caller sent it, which the first check has matched to the session's name.
        const QString hash = PasswordHash::Make(context.RequireText(2, u"new password"_s));
        Change(context, [&](TSecurityStore& store) { store.SetPasswordHash(user, hash); });
        Audit(context, u"changed his password"_s);
    }
    // Output parameter 4 is set on every call and is empty after a successful change.
    context.SetOut(u"4"_s, TValue::Text(reason));
}

// ---- Administration (members of Admin only) -----------------------------------------------

void AddGroup(TCallContext& context)
{
    const QString group = context.RequireText(0, u"group name"_s);
    // The format is checked before any transaction; whether the name is free is checked inside the
    // transaction that inserts it, so the check and the insert see the same tables.
    CheckNewName(group, TNameKind::Group);
    Change(context, [&](TSecurityStore& store) {
        CheckNameIsFree(store, group, TNameKind::Group);
        store.InsertGroup(group);
    });
    Audit(context, u"added the group %1"_s.arg(group));
}

void AddUser(TCallContext& context)
{
    const QString user = context.RequireText(0, u"user name"_s);
    const QString password = context.RequireText(1, u"password"_s);
    CheckNewName(user, TNameKind::User);
    // The name is checked before the passwords, so a bad name is reported even when the
    // confirmation also differs; the hash is made once, outside the transaction.
    if (password != context.RequireText(2, u"password confirmation"_s))
        throw TDbError(u"The password and its confirmation do not match"_s);
    const QString hash = PasswordHash::Make(password);
    Change(context, [&](TSecurityStore& store) {
        CheckNameIsFree(store, user, TNameKind::User);
        store.InsertUser(user, hash);
    });
    Audit(context, u"added the user %1"_s.arg(user));
}

// Adding a membership the user already has changes nothing and is no error.
void AddUserToGroup(TCallContext& context)
{
    const QString userName = context.RequireText(0, u"user name"_s);
    const QString groupName = context.RequireText(1, u"group name"_s);
    Change(context, [&](TSecurityStore& store) {
        // Both names are resolved inside the transaction and the stored forms are inserted; as
        // they are function arguments, the language does not fix which lookup runs first, nor so
        // which error appears when both are missing.
        store.InsertMember(ExistingUser(store, userName), ExistingGroup(store, groupName));
    });
    Audit(context, u"added %1 to the group %2"_s.arg(userName, groupName));
}

// Shared by ClearPassword and SetPassword: the user is resolved inside the transaction, so an
// unknown name throws before anything is written; no confirmation is asked for.
void SetPasswordOf(TCallContext& context, const QString& userName, const QString& password)
{
    const QString hash = PasswordHash::Make(password);
    Change(context, [&](TSecurityStore& store) {
        store.SetPasswordHash(ExistingUser(store, userName), hash);
    });
}

// Sessions opened with the account as it was end once the account is gone or anyone may
// log on with it; the caller's own session stays for the answer.
void EndSessions(TCallContext& context, const QString& user, const QString& text)
{
    context.Server().EndSessionsOf(user, text, &context.Session());
}

// The empty password stays a password: logging on with an empty one works afterwards.
void ClearPassword(TCallContext& context)
{
    const QString user = context.RequireText(0, u"user name"_s);
    SetPasswordOf(context, user, QString());
    Audit(context, u"cleared the password of %1"_s.arg(user));
    // Sessions end only after the change has committed and been logged; an administrator clearing
    // his own password keeps his session, because the caller's session is excluded.
    EndSessions(context, user,
                u"Your password has been cleared by an administrator. The program ends."_s);
}

void SetPassword(TCallContext& context)
{
    const QString user = context.RequireText(0, u"user name"_s);
    // Unlike ClearPassword, this ends no sessions, and the new password needs no confirmation.
    SetPasswordOf(context, user, context.RequireText(1, u"new password"_s));
    Audit(context, u"set the password of %1"_s.arg(user));
}

void DeleteGroup(TCallContext& context)
{
    const QString groupName = context.RequireText(0, u"group name"_s);
    // Refused in any letter case before the transaction, so the group that CallerIsAdmin tests for
    // cannot be removed here.
    if (IsAdminName(groupName))
        throw TDbError(u"The Admin group cannot be deleted."_s);
    Change(context,
           [&](TSecurityStore& store) { store.DeleteGroup(ExistingGroup(store, groupName)); });
    Audit(context, u"deleted the group %1"_s.arg(groupName));
}

void DeleteUser(TCallContext& context)
{
    const QString userName = context.RequireText(0, u"user name"_s);
    // Refused in any letter case before anything is read from the store.
    if (IsAdminName(userName))
        throw TDbError(u"The Admin user cannot be deleted."_s);
    Change(context,
           [&](TSecurityStore& store) { store.DeleteUser(ExistingUser(store, userName)); });
    Audit(context, u"deleted the user %1"_s.arg(userName));
    // The user's sessions end only after the delete has committed; if ExistingUser or the delete
    // throws, none are ended.
    EndSessions(context, userName, u"Your user account has been deleted. The program ends."_s);
}

// The user Admin keeps his membership of the group Admin.
void RemoveUserFromAllGroups(TCallContext& context)
{
    const QString userName = context.RequireText(0, u"user name"_s);
    Change(context, [&](TSecurityStore& store) {
        const QString user = ExistingUser(store, userName);
        // Schema::AdminName is passed as the second argument only when the resolved user is Admin;
        // any other user gets an empty string.
        store.DeleteMemberships(user, IsAdminName(user) ? Schema::AdminName : QString());
    });
    Audit(context, u"removed %1 from all groups"_s.arg(userName));
}

void RemoveUserFromGroup(TCallContext& context)
{
    const QString userName = context.RequireText(0, u"user name"_s);
    const QString groupName = context.RequireText(1, u"group name"_s);
    // Only this exact pair is refused; removing Admin from another group, or another user from
    // Admin, goes ahead.
    if (IsAdminName(userName) && IsAdminName(groupName))
        throw TDbError(u"You cannot remove the Admin User from the Admin Group."_s);
    Change(context, [&](TSecurityStore& store) {
        const QString user = ExistingUser(store, userName);
        const QString group = ExistingGroup(store, groupName);
        // Unlike AddUserToGroup, which accepts a duplicate, removing a membership that does not
        // exist is an error.
        if (!store.IsMember(user, group))
            throw TDbError(u"%1 is not a member of the group %2"_s.arg(user, group));
        store.DeleteMember(user, group);
    });
    Audit(context, u"removed %1 from the group %2"_s.arg(userName, groupName));
}

// ---- Permissions --------------------------------------------------------------------------

void UserPermission(TCallContext& context)
{
    const QString user = context.RequireText(0, u"user name"_s);
    // The user name goes to EffectiveRights as given; an unknown name is not rejected here.
    SetRightRows(context, TSecurityStore(context.Db()).EffectiveRights(user));
}

void SecurityPermissions(TCallContext& context)
{
    const QString name = context.RequireText(0, u"user or group name"_s);
    // Reads the rights stored for the name itself through Rights, where UserPermission asks
    // EffectiveRights; the name may be a user or a group and its existence is not checked here.
    SetRightRows(context, TSecurityStore(context.Db()).Rights(name));
}

// -1 (not restricted) or rights the object allows.
void CheckRights(int itemId, int rights)
{
    // Item ids run from 1 to Schema::PermissionObjectCount. Rights must be -1 or a set of allowed
    // bits: with allowed 5 (binary 101), 4 and 0 pass, 2 fails because 2 & ~5 is 2, and -2 fails
    // as negative.
    if (itemId < 1 || itemId > Schema::PermissionObjectCount)
        throw TDbError(u"There is no permission object %1"_s.arg(itemId));
    const int allowed = Schema::AllowedRights(itemId);
    if (rights != -1 && (rights < 0 || (rights & ~allowed) != 0))
        throw TDbError(u"The rights %1 cannot be granted on permission object %2 (allowed: "
                       "%3, or -1)"_s.arg(rights)
                           .arg(itemId)
                           .arg(allowed));
}

void SaveSecurityPermissions(TCallContext& context)
{
    const QString name = context.RequireText(0, u"user or group name"_s);
    const int itemId = RequireInt(context, 1, u"item id"_s);
    const int rights = RequireInt(context, 2, u"rights"_s);
    // Range and bits are checked before the transaction; only the name's existence is checked
    // inside it, and the stored form of the name is what gets saved.
    CheckRights(itemId, rights);
    Change(context, [&](TSecurityStore& store) {
        store.SaveRight(ExistingUserOrGroup(store, name), itemId, rights);
    });
    Audit(context, u"set the rights of %1 on object %2 to %3"_s.arg(name).arg(itemId).arg(rights));
}

// ---- Registration -------------------------------------------------------------------------

struct TSecurityMethod {
    // UTF-16 literals keep the table constexpr; each becomes a QString only at registration.
    const char16_t* Name;
    void (*Handler)(TCallContext&);
    // This flag is the only gate for the admin methods, because the handlers do not call
    // RequireAdmin themselves; a method marked false runs for any caller.
    bool AdminOnly;
};

// Nine methods open to any caller, then ten admin-only ones, registered in this order.
constexpr TSecurityMethod Methods[] = {
    {u"UserList", UserList, false},
    {u"GroupList", GroupList, false},
    {u"UserGroupList", UserGroupList, false},
    {u"ActiveUserList", ActiveUserList, false},
    {u"LogonUser", LogonUser, false},
    {u"UserInGroup", UserInGroup, false},
    {u"ChangePassword", ChangePassword, false},
    {u"UserPermission", UserPermission, false},
    {u"SecurityPermissions", SecurityPermissions, false},
    {u"AddGroup", AddGroup, true},
    {u"AddUser", AddUser, true},
    {u"AddUserToGroup", AddUserToGroup, true},
    {u"ClearPassword", ClearPassword, true},
    {u"SetPassword", SetPassword, true},
    {u"DeleteGroup", DeleteGroup, true},
    {u"DeleteUser", DeleteUser, true},
    {u"RemoveUserFromAllGroups", RemoveUserFromAllGroups, true},
    {u"RemoveUserFromGroup", RemoveUserFromGroup, true},
    {u"SaveSecurityPermissions", SaveSecurityPermissions, true},
};

TMethodHandler Handler(const TSecurityMethod& method)
{
    // Open methods are registered as the bare function; admin-only ones get a lambda that copies
    // the function pointer and calls RequireAdmin before it.
    if (!method.AdminOnly)
        return method.Handler;
    return [handler = method.Handler](TCallContext& context) {
        RequireAdmin(context);
        handler(context);
    };
}

} // namespace

void RegisterSecurityModule(TServer& server)
{
    // Each method is added under ModuleName; the alias added last makes the same methods reachable
    // under ModuleAlias.
    TModuleRegistry& registry = server.Registry();
    for (const TSecurityMethod& method : Methods)
        registry.AddMethod(ModuleName, QString::fromUtf16(method.Name), Handler(method));
    registry.AddAlias(ModuleAlias, ModuleName);
}
