#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class TDatabase;

// Reads and writes users, groups, memberships and rights. Names compare without regard to
// case, as the tables do; the Find operations give the spelling that is stored. Checks of
// who may do what belong to the caller.
class TSecurityStore {
public:
    // Rights per permission object: ItemID -> rights (-1: not restricted).
    using TRights = QMap<int, int>;

    explicit TSecurityStore(TDatabase& db)
        : FDb(db)
    {}

    QStringList Users();
    QStringList Groups();
    QStringList UserGroups(const QString& user);
    // The stored spelling of the name; empty when there is none.
    QString FindUser(const QString& name);
    QString FindGroup(const QString& name);
    bool IsMember(const QString& user, const QString& group);

    void InsertUser(const QString& user, const QString& passwordHash);
    void SetPasswordHash(const QString& user, const QString& passwordHash);
    void InsertGroup(const QString& group);
    void InsertMember(const QString& user, const QString& group);
    void DeleteMember(const QString& user, const QString& group);
    // Every membership of the user but the one in keepGroup (none kept when empty).
    void DeleteMemberships(const QString& user, const QString& keepGroup);
    // The user with his memberships and rights.
    void DeleteUser(const QString& user);
    // The group with its memberships, rights and customer links.
    void DeleteGroup(const QString& group);

    // The rights stored under a user's or a group's name.
    TRights Rights(const QString& name);
    // What applies to a user: his own rights where stored, else those of his groups joined.
    TRights EffectiveRights(const QString& user);
    void SaveRight(const QString& name, int itemId, int rights);

private:
    QStringList Column(const QString& sql, const QStringList& binds);
    void Run(const QString& sql, const QStringList& binds);
    QList<QPair<int, int>> RightRows(const QString& sql, const QString& name);

    TDatabase& FDb;
};
