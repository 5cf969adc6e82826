/*
 * Parses the command line, answers help requests or makes a new database, or else starts the
 * server and runs the Qt event loop until SIGINT or SIGTERM. A signal handler may only make a few
 * kinds of call, so OnSignal writes one byte into a socket pair, and a QSocketNotifier on the
 * other end quits the loop from normal code. Exit code 2 marks a bad command line, 1 an existing
 * database file or a database failure, and 0 help or a finished initialization.
 */
#include "protocol/MemoryTuning.h"
#include "server/core/Server.h"
#include "server/core/ServerConfig.h"
#include "server/core/StatementClock.h"
#include "server/db/DbError.h"
#include "server/modules/Modules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
int SignalPipe[2];

void OnSignal(int)
{
    // A statement running now is interrupted, so the event loop sees the pipe at once.
    TStatementClock::RequestStop();
    const char byte = 1;
    // write() may be called from a signal handler; its result is dropped, because the handler has
    // no way to report a failure.
    [[maybe_unused]] const auto written = ::write(SignalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the database closes cleanly, even while a client's
// statement runs.
void QuitOnSignals(QCoreApplication& app)
{
    // If the socket pair cannot be made, no handlers are installed and both signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return;
    // The notifier is a child of app, so app owns and deletes it.
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

void Print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Writes the UTF-8 bytes and flushes at once, so messages are not held in a buffer.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

int main(int argc, char* argv[])
{
    KeepFreedMemory();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kivo-server"));
    TServerConfig config;
    QString error;
    TServerHelp help = TServerHelp::None;
    // mid(1) drops the program name from the arguments.
    if (!ParseServerArguments(app.arguments().mid(1), &config, &error, &help)) {
        Print(stderr, error + u"\nkivo-server --help lists the options.\n"_s);
        return 2;
    }
    if (help != TServerHelp::None) {
        Print(stdout, help == TServerHelp::Man ? ManPage(ServerHelp()) : ServerUsage());
        return 0;
    }
    if (config.InitDatabase) {
        // A package's first start: never a random password nobody sees, never an old file.
        if (QFileInfo::exists(config.DatabaseFile)) {
            Print(stderr, u"%1 exists already; --init-database makes a new database only\n"_s.arg(
                              config.DatabaseFile));
            return 1;
        }
        if (config.AdminPassword.isEmpty()) {
            Print(stderr, u"--init-database needs the password of Admin (--admin-password-file "
                          "or KIVO_ADMIN_PASSWORD)\n"_s);
            return 2;
        }
    }
    TServer server(config);
    RegisterModules(server);
    try {
        if (config.InitDatabase) {
            // Initialization only prepares the database and exits without running the event loop.
            server.PrepareDatabase();
            return 0;
        }
        server.Start();
    } catch (const TDbError& failure) {
        Print(stderr, failure.Message() + u'\n');
        return 1;
    }
    // Printed only after Start has succeeded, and only when the server made the password itself.
    if (!server.GeneratedAdminPassword().isEmpty())
        Print(stdout, QStringLiteral("The password of Admin is %1 (shown once; change it with "
                                     "kivoctl passwd Admin)\n")
                          .arg(server.GeneratedAdminPassword()));
    // Installed after startup, so a signal during startup still gets the default action.
    QuitOnSignals(app);
    return app.exec();
}
