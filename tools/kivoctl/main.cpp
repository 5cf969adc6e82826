#include "tools/kivoctl/KivoCtl.h"

#include <QCoreApplication>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {
// Reads one line from standard input, without echo when it is a terminal.
QString ReadSecret(const QString& prompt)
{
    QTextStream err(stderr);
    err << prompt;
    err.flush();
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    static QTextStream in(stdin); // one stream, so a second read finds what the first buffered
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << '\n';
    }
    return line;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.contains(QStringLiteral("--man"))) {
        out << ManPage(KivoCtlHelp());
        return 0;
    }
    if (arguments.contains(QStringLiteral("--help")) || arguments.isEmpty()) {
        out << KivoCtlUsage();
        return arguments.isEmpty() ? 1 : 0;
    }
    TKivoCtlIo io{out, err, ReadSecret};
    return RunKivoCtl(arguments, io);
}
