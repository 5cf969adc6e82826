/*
 * Keeps a customer's rows of CustomerUser in step with a string list that the dialog shows. Each
 * add, remove or clear runs one parameterised statement through a single shared query. The
 * caller's list changes only after that statement succeeded; Guarded reports a failure through the
 * prompts and yields false. CustomerID must be set before any call, since every statement filters
 * or fills by it.
 */
#include "client/people/CustomerUserList.h"

#include "client/data/ShownFailure.h"

using namespace Qt::Literals::StringLiterals;

TCustomerUserList::TCustomerUserList(IUserPrompts& prompts)
    : FPrompts(prompts)
{}

// The values are bound, never pasted into the statement: a group or an id may hold a quote.
bool TCustomerUserList::Run(const QStringList& sql, const QStringList& values)
{
    return Guarded(FPrompts, [&] {
        FQuery.Close();
        FQuery.SetSql(sql);
        // Parameters are bound by position, so values must follow the order of the placeholders in
        // sql.
        for (int i = 0; i < values.size(); ++i)
            FQuery.Param(i).SetAsString(values.at(i));
        FQuery.ExecSql();
    });
}

bool TCustomerUserList::FillCustomerGroups(QStringList& list)
{
    // Rows are gathered in a local list, so a read that fails partway leaves the caller's list as
    // it was.
    QStringList groups;
    const bool read = Guarded(FPrompts, [&] {
        FQuery.Close();
        FQuery.SetSql({u"select * from customeruser"_s, u"where customerid=:CustomerID"_s});
        FQuery.ParamByName(u"CustomerID"_s).SetAsString(CustomerID);
        FQuery.Open();
        for (FQuery.First(); !FQuery.Eof(); FQuery.Next())
            groups << FQuery.FieldByName(u"UserGroup"_s).AsString();
        FQuery.Close();
    });
    if (read)
        list = groups;
    return read;
}

bool TCustomerUserList::AddCustomerGroup(QStringList& list, const QString& group)
{
    // An empty group, or one already present, counts as success without touching the server. For
    // example, "Admin" is skipped against a list holding "admin".
    if (group.isEmpty() || list.contains(group, Qt::CaseInsensitive))
        return true;
    if (!Run({u"insert into customeruser (customerid,usergroup)"_s,
              u"values (:CustomerID,:UserGroup)"_s},
             {CustomerID, group}))
        return false;
    list << group;
    return true;
}

bool TCustomerUserList::RemoveCustomerGroup(QStringList& list, const QString& group)
{
    if (!Run({u"delete from customeruser"_s,
              u"where customerid=:CustomerID and usergroup=:UserGroup"_s},
             {CustomerID, group}))
        return false;
    // Drops every entry equal to group, letter case included.
    list.removeAll(group);
    return true;
}

bool TCustomerUserList::ClearCustomerGroups(QStringList& list)
{
    if (!Run({u"delete from customeruser where customerid=:CustomerID"_s}, {CustomerID}))
        return false;
    list.clear();
    return true;
}

bool TCustomerUserList::EditCustomerGroups()
{
    // Gives false without a call when no dialog was supplied.
    return Dialog && Dialog->EditCustomerGroups(*this);
}
