/*
 * Parses host and port text: one helper splits an address at its colon, and the other turns text
 * into a port with a fallback.
 */
#include "client/security/HostPort.h"

void SplitHostPort(QString* text, QString* port)
{
    const qsizetype colon = text->indexOf(u':');
    if (colon < 0)
        return;
    *port = text->mid(colon + 1);
    text->truncate(colon);
}

qint32 PortFromText(const QString& text)
{
    bool isNumber = false;
    const qint32 port = text.toInt(&isNumber);
    return isNumber ? port : DefaultPort;
}
