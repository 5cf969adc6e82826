// kivo: the desktop client.

#include "client/data/MainData.h"
#include "client/framework/Settings.h"
#include "client/invoicing/InvoiceCommand.h"
#include "client/reportexplorer/ReportExplorerCommand.h"
#include "client/security/LogonDlg.h"
#include "client/shell/About.h"
#include "client/shell/Icons.h"
#include "client/shell/MainShell.h"
#include "client/shell/Options.h"
#include "client/shell/VersionInfo.h"
#include "client/ui/prompts/WidgetPrompts.h"
#include "protocol/MemoryTuning.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

const QCommandLineOption& ConnectionOption()
{
    // A function-level static gives the parser and every later lookup the same option object.
    static const QCommandLineOption option(
        u"connection"_s,
        u"Preset the logon's connection (a name from connection.dat, or HOST:PORT)."_s,
        u"HOST:PORT"_s);
    return option;
}

const QCommandLineOption& TlsOption()
{
    static const QCommandLineOption option(
        u"tls"_s, u"Speak TLS to the server of --connection HOST:PORT, for --print-invoice and "
                  "--report-explorer (the log-on dialog takes TLS from connection.dat)."_s);
    return option;
}

const QCommandLineOption& CaOption()
{
    static const QCommandLineOption option(
        u"ca"_s,
        u"Trust the certificate authorities of FILE (PEM) besides the system's; implies --tls."_s,
        u"FILE"_s);
    return option;
}

// What --tls and --ca ask for.
TProtocolClient::TTls TlsOf(const QCommandLineParser& parser)
{
    const QString caFile = parser.value(CaOption());
    // --ca alone turns TLS on: "--ca roots.pem" gives {true, "roots.pem"}, and neither option
    // gives {false, ""}.
    return {parser.isSet(TlsOption()) || !caFile.isEmpty(), caFile};
}

const QCommandLineOption& UserOption()
{
    static const QCommandLineOption option(u"user"_s, u"Preset the logon's user name."_s,
                                           u"NAME"_s);
    return option;
}

const QCommandLineOption& PrintInvoiceOption()
{
    static const QCommandLineOption option(
        u"print-invoice"_s,
        u"Print invoices into the --pdf file without a window and end: customer:NUMBER, "
        "driver:NUMBER or customer-date:yyyy-mm-dd. The password comes from KIVO_PASSWORD."_s,
        u"WHAT"_s);
    return option;
}

const QCommandLineOption& PdfOption()
{
    static const QCommandLineOption option(u"pdf"_s, u"The PDF file --print-invoice writes."_s,
                                           u"FILE"_s);
    return option;
}

const QCommandLineOption& ReportExplorerOption()
{
    static const QCommandLineOption option(
        u"report-explorer"_s,
        u"Open the report explorer without the main window (members of Admin only); log on "
        "with --connection and --user, the password from KIVO_PASSWORD or asked for."_s);
    return option;
}

void Parse(QCommandLineParser& parser, const QCoreApplication& app)
{
    parser.setApplicationDescription(u"Kivo courier booking and dispatch client"_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({ConnectionOption(), TlsOption(), CaOption(), UserOption(),
                       PrintInvoiceOption(), PdfOption(), ReportExplorerOption()});
    // QCommandLineParser::process handles --help and --version itself and ends the program on an
    // unknown option.
    parser.process(app);
}

// Printing invoices from a script needs no display: it runs before any widget exists.
bool PrintsInvoice(int argc, char* argv[])
{
    // Reads the raw argv because no application object exists yet. Any argument starting with the
    // option name counts, including the "--print-invoice=WHAT" form.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--print-invoice"))
            return true;
    return false;
}

int PrintInvoice(int argc, char* argv[])
{
    // Selects the offscreen platform unless the caller chose one; this must happen before the
    // QGuiApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication rather than a QApplication, since this path creates no widgets.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(TVersionInfo::Program().ProductName);
    QGuiApplication::setApplicationVersion(TVersionInfo::Program().FileVersion);
    QCommandLineParser parser;
    Parse(parser, app);
    // The password is taken only from KIVO_PASSWORD and is empty when that variable is unset.
    const TInvoiceCommand command{
        parser.value(ConnectionOption()),   TlsOf(parser),
        parser.value(UserOption()),         qEnvironmentVariable("KIVO_PASSWORD"),
        parser.value(PrintInvoiceOption()), parser.value(PdfOption()),
        TSettings::DefaultStorePath()};
    QTextStream errors(stderr);
    // Failures are written to stderr, and the command's result becomes the exit code.
    return command.Run(errors);
}

int RunReportExplorer(const QCommandLineParser& parser)
{
    // Unlike the main window path, closing the last explorer window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);
    TWidgetPrompts prompts;
    TSettings settings(TSettings::DefaultStorePath());
    QTextStream errors(stderr);
    // A settings file that cannot be read is reported, and the explorer continues with whatever
    // the settings hold.
    try {
        settings.Read();
    } catch (const std::runtime_error& failure) {
        errors << QString::fromUtf8(failure.what()) << Qt::endl;
    }
    QString password = qEnvironmentVariable("KIVO_PASSWORD");
    // The user is asked only when the variable is empty; cancelling the prompt ends with exit code
    // 1.
    if (password.isEmpty() && !prompts.Input(u"Report Explorer"_s, u"Password:"_s, true, &password))
        return 1;
    TrbReportExplorerForm::THooks hooks;
    // The hooks capture settings and prompts by reference; both live in this function until Run
    // returns.
    hooks.Options = [&](QWidget* owner) {
        TCOptionsForm form(settings, prompts, owner);
        prompts.ShowModal(form);
    };
    hooks.About = [&](QWidget* owner) {
        TAboutForm about(owner);
        prompts.ShowModal(about);
    };
    const TReportExplorerCommand command{parser.value(ConnectionOption()), TlsOf(parser),
                                         parser.value(UserOption()), password};
    return command.Run(prompts, settings, errors, hooks);
}

// For timing the start (bench/bench_client): with KIVO_STARTUP_MARK set, the program prints
// "logon dialog shown" and ends as soon as the log-on dialog is first painted.
class TStartupMark : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Fires on the first paint of the log-on form. std::_Exit ends the program at once,
        // without destructors or atexit handlers.
        if (event->type() == QEvent::Paint && qobject_cast<TLogonForm*>(watched)) {
            std::fputs("logon dialog shown\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
        // Returning false lets every event continue to its target.
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    KeepFreedMemory();
    // Decided before any QApplication is built, so invoice printing never starts the widget
    // application.
    if (PrintsInvoice(argc, argv))
        return PrintInvoice(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(TVersionInfo::Program().ProductName);
    QApplication::setApplicationVersion(TVersionInfo::Program().FileVersion);
    QApplication::setWindowIcon(Icons::Icon(u"Dispatching"_s));
    // The logon dialog and the "Connecting to" window come and go before the main window is
    // shown; the program ends only when the main window says so.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    Parse(parser, app);
    // The report explorer returns before the startup mark, the data module and the shell are set
    // up.
    if (parser.isSet(ReportExplorerOption()))
        return RunReportExplorer(parser);

    // The filter object always exists but is installed only when KIVO_STARTUP_MARK is set.
    TStartupMark startupMark;
    if (!qEnvironmentVariableIsEmpty("KIVO_STARTUP_MARK"))
        app.installEventFilter(&startupMark);

    TWidgetPrompts prompts;
    TMainData data(prompts);
    TMainShell shell(data, prompts);
    shell.PresetLogon(parser.value(ConnectionOption()), parser.value(UserOption()));
    // The queued connection makes quit run from the event loop after the signal's emitter has
    // returned.
    QObject::connect(&shell, &TMainShell::EndRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}
