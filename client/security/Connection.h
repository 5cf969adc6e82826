#pragma once

#include <QString>

// One named server of connection.dat.
struct TConnection {
    QString Name;
    QString Host;
    qint32 Port = 0;
    // Read from the file and kept; nothing uses it.
    QString Reserved;
    // Fifth field "tls": the server speaks TLS; sixth: a file of certificate authorities to
    // trust besides the system's.
    bool Tls = false;
    QString CaFile;
};
