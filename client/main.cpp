// kivo: the desktop client.

#include "Icons.h"
#include "MainData.h"
#include "MainShell.h"
#include "MemoryTuning.h"
#include "VersionInfo.h"
#include "WidgetPrompts.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[])
{
    KeepFreedMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(TVersionInfo::Program().ProductName);
    QApplication::setApplicationVersion(TVersionInfo::Program().FileVersion);
    QApplication::setWindowIcon(Icons::Icon(u"Dispatching"_s));
    // The logon dialog and the "Connecting to" window come and go before the main window is
    // shown; the program ends only when the main window says so.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Kivo courier booking and dispatch client"_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption connection(
        u"connection"_s,
        u"Preset the logon's connection (a name from connection.dat, or HOST:PORT)."_s,
        u"HOST:PORT"_s);
    const QCommandLineOption user(u"user"_s, u"Preset the logon's user name."_s, u"NAME"_s);
    parser.addOption(connection);
    parser.addOption(user);
    parser.process(app);

    TWidgetPrompts prompts;
    TMainData data(prompts);
    TMainShell shell(data, prompts);
    shell.PresetLogon(parser.value(connection), parser.value(user));
    QObject::connect(&shell, &TMainShell::EndRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}
