/*
 * Reads the connection file into TConnectionList. LoadFromFile empties the list and then appends.
 * AppendFromFile reads the file line by line into AddFromLine. Find, Servers and Names scan the
 * entries in file order.
 */
#include "client/security/ConnectionList.h"

#include "client/security/HostPort.h"

#include <QFile>
#include <QTextStream>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

bool TConnectionList::LoadFromFile(const QString& fileName)
{
    // The list is cleared before the file is checked, so even a missing file leaves it empty.
    Clear();
    return AppendFromFile(fileName);
}

bool TConnectionList::AppendFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return false;
    // An existing but unreadable file throws, whereas a missing one only returns false.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            u"Cannot read the connection list %1: %2"_s.arg(fileName, file.errorString())
                .toStdString());
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line))
        AddFromLine(line);
    return true;
}

void TConnectionList::AddFromLine(const QString& line)
{
    if (!line.contains(u','))
        return;
    const QStringList fields = line.split(u',');
    // value() returns an empty string past the last field, so "Main,srv" gets DefaultPort and no
    // TLS. In "Main,srv,9100,x,TLS" the case-insensitive compare sets Tls to true.
    FItems.append({fields.value(0), fields.value(1), PortFromText(fields.value(2)), fields.value(3),
                   fields.value(4).trimmed().compare(u"tls"_s, Qt::CaseInsensitive) == 0,
                   fields.value(5).trimmed()});
}

const TConnection* TConnectionList::Find(const QString& name) const
{
    for (const TConnection& entry : FItems) {
        if (entry.Name == name)
            return &entry;
    }
    return nullptr;
}

QList<TConnection> TConnectionList::Servers(const QString& name) const
{
    QList<TConnection> servers;
    // Unlike Find, the scan does not stop at the first match, so every duplicate name is
    // collected.
    for (const TConnection& entry : FItems) {
        if (entry.Name == name)
            servers.append(entry);
    }
    return servers;
}

QStringList TConnectionList::Names() const
{
    QStringList names;
    names.reserve(FItems.size());
    for (const TConnection& entry : FItems)
        names.append(entry.Name);
    return names;
}
