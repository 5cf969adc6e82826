#pragma once

#include "Frame.h"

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
};

// Parses the arguments (without the program name). Environment: KIVO_ADMIN_PASSWORD,
// KIVO_RESTART_PASSWORD, KIVO_DEMO_PASSWORD. False with a message on a bad argument;
// *help is set for --help.
bool ParseServerArguments(const QStringList& arguments, TServerConfig* config, QString* error,
                          bool* help);
QString ServerUsage();
