#pragma once

#include "client/security/Connection.h"

#include <QList>
#include <QStringList>

// The named servers of connection.dat, in file order; duplicate names are kept.
class TConnectionList {
public:
    // Replaces the list with the lines of the file. False, with the list left empty, when
    // the file does not exist; throws std::runtime_error when it exists but cannot be read.
    bool LoadFromFile(const QString& fileName);
    // The same without emptying the list first: the file's entries follow those there are.
    bool AppendFromFile(const QString& fileName);
    // Appends the entry of one line "Name,Host,Port,Reserved[,tls[,CaFile]]", cut at commas
    // with nothing trimmed but the last two; a line without a comma adds nothing, a missing
    // field is empty, and an empty or non-numeric port is DefaultPort.
    void AddFromLine(const QString& line);
    void Clear() { FItems.clear(); }

    qsizetype Count() const { return FItems.size(); }
    const QList<TConnection>& Items() const { return FItems; }
    // The first entry whose name equals `name` exactly (case counts); null when none does.
    // Valid until the list changes.
    const TConnection* Find(const QString& name) const;
    // Every entry named exactly `name`, in file order: the servers of that connection.
    QList<TConnection> Servers(const QString& name) const;
    // The names in file order.
    QStringList Names() const;

private:
    QList<TConnection> FItems;
};
