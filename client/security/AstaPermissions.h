#pragma once

#include "client/security/Permissions.h"
#include "protocol/Value.h"

// The rights kept by the server's security module, asked for over the request dataset.
class TAstaPermissions : public TPermissions {
public:
    explicit TAstaPermissions(TDBQuery& request)
        : TPermissions(&request)
    {}

    // The module whose methods are called; the security component keeps it equal to its own.
    QString ServerModule() const { return FServerModule; }
    void SetServerModule(const QString& name) { FServerModule = name; }

    // Empties the list, then loads the user's rights (his own with his groups').
    void LoadUserPermissions(const QString& userName) override;
    // Unticks every box, then ticks the stored rights of the user or group.
    void ShowPermissions(const QString& name, QTreeWidget& tree) override;
    // Stores the node's ticked rights for the user or group; -1 (not restricted) for an
    // object that allows no rights.
    void SavePermission(const QTreeWidgetItem& node, const QString& name,
                        TPermissionOwner owner) override;

private:
    TDBQuery& Call(const QString& method, const QList<TValue>& inputs);

    QString FServerModule;
};
