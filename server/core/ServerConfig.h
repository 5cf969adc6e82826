#pragma once

#include "protocol/Frame.h"
#include "protocol/HelpPage.h"
#include "server/core/LogonThrottle.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// Everything the server is told at start: command line first, then the environment.
struct TServerConfig {
    QHostAddress ListenAddress = QHostAddress::LocalHost;
    quint16 Port = 9000;
    QString DatabaseFile = QStringLiteral("kivo.db");
    bool Demo = false;
    // Password of "Admin" in a new database; a random one is made (and printed once) when empty.
    QString AdminPassword;
    // Coded message 9999 restarts the server only with this text; empty refuses every restart.
    QString RestartPassword;
    // Password of the demo users other than Admin.
    QString DemoPassword;
    qsizetype MaxFrameSize = Frame::DefaultMaxSize;
    int AutoDispatchIntervalMs = 5000;
    int QuickSearchLimit = 200;
    // A client request whose statements run longer is interrupted and answered with an error.
    int StatementTimeLimitSeconds = 30;
    // Worker threads that run the clients' reads, each on a connection of its own; 0 runs
    // every statement on the server's thread.
    int ReadThreads = 2;
    // Delay of the answer to the 1st, 2nd, ... failed log-on of a user or an address.
    QList<int> LogonDelaysMs = TLogonThrottle::DefaultSchedule();
    // With both, the server speaks TLS only (PEM files).
    QString TlsCertificate;
    QString TlsKey;
    // --init-database: make this database (schema and Admin) and end, serving nothing.
    bool InitDatabase = false;
};

enum class TServerHelp { None, Help, Man };

// Parses the arguments (without the program name). The settings of a --config file come
// first, then the environment (KIVO_ADMIN_PASSWORD, KIVO_RESTART_PASSWORD, KIVO_DEMO_PASSWORD,
// KIVO_STATEMENT_TIME_LIMIT, KIVO_LOGON_DELAYS), then the command line, each over the one
// before. False with a message on a bad argument or setting; *help is set for --help and --man.
bool ParseServerArguments(const QStringList& arguments, TServerConfig* config, QString* error,
                          TServerHelp* help);
// The one description of the options, for --help and the manual page.
THelpPage ServerHelp();
QString ServerUsage();
