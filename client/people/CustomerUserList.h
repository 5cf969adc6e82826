#pragma once

#include "client/data/DBQuery.h"

#include <QString>
#include <QStringList>

class IUserPrompts;
class TCustomerUserList;

// The dialog in which the user groups of a customer are chosen; the customer screen supplies
// it. True when the user closed it with OK.
class ICustomerGroupsDialog {
public:
    virtual ~ICustomerGroupsDialog() = default;
    virtual bool EditCustomerGroups(TCustomerUserList& users) = 0;
};

// The user groups that may log jobs for one customer: the rows of CustomerUser. Each change
// is written to the server at once; a failure is shown and leaves the list given as it was.
class TCustomerUserList {
public:
    explicit TCustomerUserList(IUserPrompts& prompts);

    void SetConnection(TDBConnection* connection) { FQuery.SetConnection(connection); }

    // The list becomes the customer's groups.
    bool FillCustomerGroups(QStringList& list);
    // Only a group not yet in the list (letter case aside) is written and appended.
    bool AddCustomerGroup(QStringList& list, const QString& group);
    bool RemoveCustomerGroup(QStringList& list, const QString& group);
    bool ClearCustomerGroups(QStringList& list);
    // Runs the dialog; true when it was closed with OK. Without a dialog, false.
    bool EditCustomerGroups();

    QString CustomerID;
    ICustomerGroupsDialog* Dialog = nullptr;

private:
    bool Run(const QStringList& sql, const QStringList& values);

    IUserPrompts& FPrompts;
    TDBQuery FQuery;
};
