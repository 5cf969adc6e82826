#pragma once

#include "protocol/HelpPage.h"

#include <QStringList>
#include <QTextStream>
#include <functional>

// Where kivoctl reads and writes; tests give their own.
struct TKivoCtlIo {
    QTextStream& Out;
    QTextStream& Err;
    // Asks for a secret (a new password) without echoing it.
    std::function<QString(const QString& prompt)> ReadSecret;
};

// Exit codes: 0 success, 1 an error (the server's message on Err, or a usage error),
// 2 no connection or login.
int RunKivoCtl(const QStringList& arguments, TKivoCtlIo& io);
// The one description of the commands and options, for --help and the manual page.
THelpPage KivoCtlHelp();
QString KivoCtlUsage();
