/*
 * Implements the kivoctl command line: Parse turns the arguments into a TOptions, RunKivoCtl
 * connects a TProtocolClient with that timeout and TLS setting, logs in, and hands the client to
 * Run, which carries out exactly one command and writes to the TKivoCtlIo streams. Command-line
 * mistakes are thrown as TUsageError from Parse, NeedWords and Run, and RunKivoCtl turns them into
 * exit code 1. A failed connection or a refused login gives 2. A TProtocolError gives 1 when the
 * server answered with an error and 2 for any other kind. KivoCtlHelp holds the text for --help
 * and the manual page, and KivoCtlUsage renders it with HelpText.
 */
#include "tools/kivoctl/KivoCtl.h"

#include "protocol/ProtocolClient.h"
#include "protocol/ProtocolError.h"
#include "tools/kivoctl/Output.h"
#include "tools/kivoctl/ParamParser.h"

#include <QProcessEnvironment>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Exit codes returned by RunKivoCtl and Run; the tests compare ExitNoConnection as the number 2.
constexpr int ExitOk = 0;
constexpr int ExitError = 1;
constexpr int ExitNoConnection = 2;

// Thrown for mistakes on the command line and caught only in RunKivoCtl, so that it never escapes
// the program.
struct TUsageError {
    QString Message;
};

// Defaults used when an option is absent; Parse fills User and Password from the environment
// before it reads any option.
struct TOptions {
    QString Host = u"127.0.0.1"_s;
    quint16 Port = 9000;
    QString User;
    QString Password;
    int TimeoutSeconds = 60;
    TProtocolClient::TTls Tls;
    QString Command;
    QStringList Positional; // the command's own words
    TParamList Params;
    QString Text;
    // Tells an absent --text apart from --text with an empty value, which the coded command needs
    // for its "not both" check.
    bool HasText = false;
    bool Json = false;
    bool Reply = false;
};

// Takes the word after an option and advances i, so the loop in Parse skips that word. For
// ["--host"] alone, i + 1 = 1 is not below the size 1, so it throws "--host needs a value". A
// following word that starts with "--" is still taken as the value.
QString Value(const QStringList& arguments, qsizetype& i)
{
    if (i + 1 >= arguments.size())
        throw TUsageError{u"%1 needs a value"_s.arg(arguments[i])};
    return arguments[++i];
}

TOptions Parse(const QStringList& arguments)
{
    // The environment is read first, so --user and --password override KIVO_USER and KIVO_PASSWORD
    // wherever they appear.
    const auto env = QProcessEnvironment::systemEnvironment();
    TOptions options;
    options.User = env.value(u"KIVO_USER"_s, u"Admin"_s);
    options.Password = env.value(u"KIVO_PASSWORD"_s);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == u"--host") {
            options.Host = Value(arguments, i);
        } else if (arg == u"--port") {
            bool ok = false;
            const uint port = Value(arguments, i).toUInt(&ok);
            // toUInt fails on text and on negative numbers; rejecting 0 and anything above 65535
            // keeps the cast to quint16 lossless.
            if (!ok || port == 0 || port > 65535)
                throw TUsageError{u"--port wants a number from 1 to 65535"_s};
            options.Port = static_cast<quint16>(port);
        } else if (arg == u"--user") {
            options.User = Value(arguments, i);
        } else if (arg == u"--password") {
            options.Password = Value(arguments, i);
        } else if (arg == u"--tls") {
            options.Tls.Enabled = true;
        } else if (arg == u"--ca") {
            // --ca alone is enough: it turns TLS on and adds the authority file.
            options.Tls.Enabled = true;
            options.Tls.CaFile = Value(arguments, i);
        } else if (arg == u"--timeout") {
            // toInt yields 0 for text that is not a number, so both "abc" and "0" become a
            // 1-second timeout instead of an error.
            options.TimeoutSeconds = qMax(1, Value(arguments, i).toInt());
        } else if (arg == u"--param") {
            TParam param;
            QString error;
            if (!ParseParam(Value(arguments, i), &param, &error))
                throw TUsageError{error};
            options.Params.append(param);
        } else if (arg == u"--text") {
            options.Text = Value(arguments, i);
            options.HasText = true;
        } else if (arg == u"--json") {
            options.Json = true;
        } else if (arg == u"--reply") {
            options.Reply = true;
        } else if (arg.startsWith(u"--")) {
            throw TUsageError{u"unknown option %1"_s.arg(arg)};
        } else if (options.Command.isEmpty()) {
            options.Command = arg;
        } else {
            options.Positional.append(arg);
        }
    }
    if (options.Command.isEmpty())
        throw TUsageError{u"no command given"_s};
    return options;
}

// Requires the exact number of positional words. Extra words are refused just as missing ones are,
// and the message shows the command's form.
void NeedWords(const TOptions& options, int count, const QString& form)
{
    if (options.Positional.size() != count)
        throw TUsageError{u"usage: kivoctl %1"_s.arg(form)};
}

// Parameters written by position ("0=text:Admin") go in the order of their numbers.
TParamList InPositionOrder(TParamList params)
{
    // Only two numeric names are ordered against each other, and the sort is stable. For example,
    // 2=…, 0=…, 1=… are sent as 0, 1, 2.
    std::stable_sort(params.begin(), params.end(), [](const TParam& a, const TParam& b) {
        bool aNumber = false;
        bool bNumber = false;
        const int aPos = a.Name.toInt(&aNumber);
        const int bPos = b.Name.toInt(&bNumber);
        return aNumber && bNumber && aPos < bPos;
    });
    return params;
}

// The --json flag chooses between Output::Json and the tab-separated Output::Table.
void Print(TKivoCtlIo& io, const TOptions& options, const TResultSet& result)
{
    io.Out << (options.Json ? Output::Json(result) : Output::Table(result));
}

// Runs the one command on a logged-in client. Usage errors are thrown, and protocol errors pass
// through to RunKivoCtl.
int Run(TProtocolClient& client, const TOptions& options, TKivoCtlIo& io)
{
    const QString& command = options.Command;
    if (command == u"sql") {
        NeedWords(options, 1, u"sql \"STATEMENT\" [--param NAME=TYPE:VALUE]... [--json]"_s);
        // sql sends its parameters in the order given; only method reorders positional ones.
        Print(io, options, client.Query({options.Positional[0]}, options.Params));
    } else if (command == u"exec") {
        NeedWords(options, 1, u"exec \"STATEMENT\" [--param NAME=TYPE:VALUE]..."_s);
        // A negative RowsAffected prints as 0, so -1 gives "0 row(s) affected".
        const TResultSet result = client.Exec({options.Positional[0]}, options.Params);
        if (options.Json)
            Print(io, options, result);
        else
            io.Out << qMax<qint64>(0, result.RowsAffected) << u" row(s) affected\n"_s;
    } else if (command == u"method") {
        NeedWords(options, 1, u"method Module.Method [--param NAME=TYPE:VALUE]... [--json]"_s);
        Print(io, options,
              client.CallMethod(options.Positional[0], InPositionOrder(options.Params)));
    } else if (command == u"coded") {
        NeedWords(options, 1, u"coded ID [--text T | --param ...] [--reply]"_s);
        bool ok = false;
        const int code = options.Positional[0].toInt(&ok);
        if (!ok)
            throw TUsageError{u"the coded message id must be a number"_s};
        if (options.HasText && !options.Params.isEmpty())
            throw TUsageError{u"give --text or --param, not both"_s};
        // The text form is used only when there are no --param and no --reply, with empty text if
        // --text was absent. "coded 5 --reply" uses the parameter form with an empty list.
        const TResultSet result = options.Params.isEmpty() && !options.Reply
                                      ? client.RequestCoded(code, options.Text)
                                      : client.RequestCoded(code, options.Params, options.Reply);
        // Without --reply the result is not printed.
        if (options.Reply)
            Print(io, options, result);
    } else if (command == u"broadcast") {
        NeedWords(options, 1, u"broadcast \"TEXT\""_s);
        io.Out << u"Sent to %1 session(s)\n"_s.arg(client.Broadcast(options.Positional[0]));
    } else if (command == u"terminate") {
        NeedWords(options, 2, u"terminate USER \"TEXT\""_s);
        io.Out << u"Sent to %1 session(s)\n"_s.arg(
            client.Terminate(options.Positional[0], options.Positional[1]));
    } else if (command == u"backup") {
        NeedWords(options, 1, u"backup FILE"_s);
        const int pages = client.Backup(options.Positional[0]);
        io.Out << u"Backup written to %1 (%2 pages)\n"_s.arg(options.Positional[0]).arg(pages);
    } else if (command == u"who") {
        NeedWords(options, 0, u"who"_s);
        Print(io, options, client.CallMethod(u"SecurityDM.ActiveUserList"_s));
    } else if (command == u"passwd") {
        NeedWords(options, 1, u"passwd USER"_s);
        const QString& user = options.Positional[0];
        // Both prompts go through io.ReadSecret, so a test can supply the answers.
        const QString password = io.ReadSecret(u"New password for %1: "_s.arg(user));
        const QString confirmation = io.ReadSecret(u"Again: "_s);
        if (password != confirmation) {
            io.Err << u"The passwords do not match\n"_s;
            return ExitError;
        }
        // A user changing their own password, matched case-insensitively, goes through
        // ChangePassword with the logon password and both entries as positions 0 to 3. A non-empty
        // output parameter "4" is a refusal reason, printed with exit 1. For other users,
        // SetPassword needs only the name and the new password. Its result is not inspected; a
        // failure arrives as a TProtocolError.
        if (user.compare(options.User, Qt::CaseInsensitive) == 0) {
            const TResultSet result = client.CallMethod(u"SecurityDM.ChangePassword"_s,
                                                        {{u"0"_s, TValue::Text(user)},
                                                         {u"1"_s, TValue::Text(options.Password)},
                                                         {u"2"_s, TValue::Text(password)},
                                                         {u"3"_s, TValue::Text(confirmation)}});
            const TParam* reason = FindParam(result.OutParams, u"4"_s);
            if (reason && !reason->Value.AsString().isEmpty()) {
                io.Err << reason->Value.AsString() << u'\n';
                return ExitError;
            }
        } else {
            client.CallMethod(u"SecurityDM.SetPassword"_s,
                              {{u"0"_s, TValue::Text(user)}, {u"1"_s, TValue::Text(password)}});
        }
        io.Out << u"Password of %1 changed\n"_s.arg(user);
    } else {
        throw TUsageError{u"unknown command %1"_s.arg(command)};
    }
    return ExitOk;
}
} // namespace

// The one source for both --help and the manual page. The usage forms here match the ones
// NeedWords reports.
THelpPage KivoCtlHelp()
{
    THelpPage page;
    page.Program = u"kivoctl"_s;
    page.Summary = u"run statements and administer a Kivo server"_s;
    page.Synopsis = {u"[--host H] [--port P] [--tls [--ca FILE]] [--user U] [--password PW] "
                     "COMMAND"_s};
    page.Description = u"Logs on to a kivo-server and runs one command as that user, held to "
                       "the user's rights like any client."_s;
    page.Options = {
        {u"--host"_s, u"H"_s, u"The server's host (default 127.0.0.1)."_s},
        {u"--port"_s, u"P"_s, u"The server's port (default 9000)."_s},
        {u"--tls"_s,
         {},
         u"Speak TLS, for a server started with a certificate; a certificate that cannot be "
         "verified for the host refuses the connection."_s},
        {u"--ca"_s, u"FILE"_s,
         u"Trust the certificate authorities of FILE (PEM) besides the system's; implies "
         "--tls."_s},
        {u"--user"_s, u"U"_s, u"The user to log on as (default Admin, or KIVO_USER)."_s},
        {u"--password"_s, u"PW"_s, u"The user's password (or KIVO_PASSWORD)."_s},
        {u"--timeout"_s, u"SECONDS"_s, u"How long to wait for an answer (default 60)."_s},
        {u"--help"_s, {}, u"Show this help and end."_s},
        {u"--man"_s, {}, u"Write this help as a manual page (roff) and end."_s},
    };
    page.Sections = {
        {u"COMMANDS"_s,
         {u"  sql \"STATEMENT\" [--param NAME=TYPE:VALUE]... [--json]"_s,
          u"  exec \"STATEMENT\" [--param NAME=TYPE:VALUE]..."_s,
          u"  method Module.Method [--param NAME=TYPE:VALUE]... [--json]"_s,
          u"  coded ID [--text T | --param ...] [--reply]"_s, u"  broadcast \"TEXT\""_s,
          u"  terminate USER \"TEXT\""_s, u"  who"_s, u"  passwd USER"_s, u"  backup FILE"_s,
          u"TYPE is text, small, int, bool, float, date (yyyy-mm-dd), datetime "
          "(yyyy-mm-ddThh:mm:ss) or time (hh:mm:ss); NAME=null binds Null. Server methods take "
          "parameters by name or by position (0=text:Admin). passwd reads the new password "
          "twice from standard input. backup (Admin only) copies the database, while clients "
          "go on working, into the new file FILE: a path on the server's machine, not this "
          "one, given in full; an existing file is refused."_s}},
        {u"ENVIRONMENT"_s, {u"KIVO_USER and KIVO_PASSWORD: the user and password."_s}},
        {u"EXIT STATUS"_s,
         {u"0 success; 1 an error (the server's message on standard error); 2 no connection "
          "or login."_s}},
        {u"SEE ALSO"_s, {u"kivo-server(1)"_s}},
    };
    page.Version = u"Kivo"_s;
    return page;
}

QString KivoCtlUsage()
{
    return HelpText(KivoCtlHelp());
}

// Parsing happens before any connection, so usage mistakes never reach the server. A parse error
// prints the full usage, while a usage error from Run prints only its message.
int RunKivoCtl(const QStringList& arguments, TKivoCtlIo& io)
{
    TOptions options;
    try {
        options = Parse(arguments);
    } catch (const TUsageError& error) {
        io.Err << u"kivoctl: "_s << error.Message << u"\n"_s << KivoCtlUsage();
        return ExitError;
    }
    TProtocolClient client;
    // TimeoutSeconds is at least 1, so the default of 60 gives 60000 ms.
    client.SetTimeout(options.TimeoutSeconds * 1000);
    client.SetTls(options.Tls);
    if (!client.ConnectToHost(options.Host, options.Port)) {
        // The tests compare this exact line, including TLS refusal texts from
        // LastSocketErrorString.
        io.Err << u"kivoctl: cannot connect to %1:%2: %3\n"_s.arg(options.Host)
                      .arg(options.Port)
                      .arg(client.LastSocketErrorString());
        return ExitNoConnection;
    }
    try {
        const auto login = client.Login(options.User, options.Password, u"kivoctl"_s);
        if (!login.Verified) {
            io.Err << u"kivoctl: login of %1 refused: %2\n"_s.arg(options.User, login.Message);
            return ExitNoConnection;
        }
        return Run(client, options, io);
    } catch (const TUsageError& error) {
        io.Err << u"kivoctl: "_s << error.Message << u"\n"_s;
        return ExitError;
    } catch (const TProtocolError& error) {
        io.Err << error.Message() << u'\n';
        // Only a server-reported error counts as a command failure (1); any other kind is treated
        // as a lost connection (2).
        return error.Kind() == TProtocolError::TKind::Server ? ExitError : ExitNoConnection;
    }
}
