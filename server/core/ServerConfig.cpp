/*
 * Builds a TServerConfig from three sources in a fixed order: a --config file, then five
 * environment variables, then the command line, so each later source overwrites what the one
 * before set. All three go through ApplySetting, which checks and stores one named setting and
 * words its error. The file reader and the environment loop then prefix that error with where it
 * came from, and the command line prefixes it with "--". ServerHelp describes the options once,
 * for the usage text and the manual page. A TLS certificate without its key, or a key without a
 * certificate, is refused only after every source is applied.
 */
#include "server/core/ServerConfig.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {
// Splits at the last colon, so an IPv6 host keeps its own colons. "[::1]:9000" gives host "::1"
// (brackets dropped) and port 9000, and "localhost:8080" gives the IPv4 loopback. A missing or
// leading colon, a host QHostAddress cannot read, or a port that is not a number or is above 65535
// returns false before config is touched.
bool ParseListen(const QString& text, TServerConfig* config)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    QHostAddress address;
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(host))
        return false;
    if (!ok || port > 65535)
        return false;
    config->ListenAddress = address;
    config->Port = static_cast<quint16>(port);
    return true;
}

// Whole seconds only. "30" stores 30, "1.5" fails because toInt rejects the fraction, and "0" or
// "-5" fail the lower bound; on failure the field keeps its old value.
bool ParseTimeLimit(const QString& text, TServerConfig* config)
{
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 1)
        return false;
    config->StatementTimeLimitSeconds = seconds;
    return true;
}

// A secret kept in a file of its own: its first line, without the line end.
bool ReadSecretFile(const QString& fileName, QString* secret, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = u"Cannot read %1: %2"_s.arg(fileName, file.errorString());
        return false;
    }
    QTextStream stream(&file);
    *secret = stream.readLine();
    if (secret->isEmpty()) {
        *error = u"%1 holds no password on its first line"_s.arg(fileName);
        return false;
    }
    return true;
}

// The names accepted as --NAME VALUE on the command line. --config, --init-database and the flags
// without a value are handled apart in ParseServerArguments, so they are not listed.
const QStringList SettingNames = {
    u"listen"_s,
    u"database"_s,
    u"admin-password"_s,
    u"admin-password-file"_s,
    u"restart-password"_s,
    u"restart-password-file"_s,
    u"demo-password"_s,
    u"auto-dispatch-interval"_s,
    u"statement-time-limit"_s,
    u"read-threads"_s,
    u"logon-delays"_s,
    u"tls-cert"_s,
    u"tls-key"_s,
    // The name the settings file had before the server spoke TLS.
    u"tls-certificate"_s,
};

// The settings that take a value, named alike on the command line (--name VALUE) and in the
// configuration file (name = VALUE).
bool ApplySetting(const QString& name, const QString& value, TServerConfig* config, QString* error)
{
    // Each branch either returns true or sets *error and reaches the final false. Calling again
    // with the same name overwrites the earlier value, which is how a later source wins over an
    // earlier one.
    if (name == u"listen") {
        if (ParseListen(value, config))
            return true;
        *error = u"listen wants HOST:PORT, not %1"_s.arg(value);
    } else if (name == u"database") {
        config->DatabaseFile = value;
        return true;
    } else if (name == u"admin-password") {
        config->AdminPassword = value;
        return true;
    } else if (name == u"admin-password-file") {
        return ReadSecretFile(value, &config->AdminPassword, error);
    } else if (name == u"restart-password") {
        config->RestartPassword = value;
        return true;
    } else if (name == u"restart-password-file") {
        return ReadSecretFile(value, &config->RestartPassword, error);
    } else if (name == u"demo-password") {
        config->DemoPassword = value;
        return true;
    } else if (name == u"auto-dispatch-interval") {
        // 100 is the least accepted: "100" passes, while "99" or "abc" give the message.
        bool ok = false;
        config->AutoDispatchIntervalMs = value.toInt(&ok);
        if (ok && config->AutoDispatchIntervalMs >= 100)
            return true;
        *error = u"auto-dispatch-interval wants milliseconds (100 or more)"_s;
    } else if (name == u"statement-time-limit") {
        if (ParseTimeLimit(value, config))
            return true;
        *error = u"statement-time-limit wants whole seconds (1 or more)"_s;
    } else if (name == u"read-threads") {
        bool ok = false;
        config->ReadThreads = value.toInt(&ok);
        // Accepts 0 to 64 inclusive, 0 included.
        if (ok && config->ReadThreads >= 0 && config->ReadThreads <= 64)
            return true;
        *error = u"read-threads wants a number from 0 to 64"_s;
    } else if (name == u"logon-delays") {
        if (TLogonThrottle::ParseSchedule(value, &config->LogonDelaysMs))
            return true;
        *error = u"logon-delays wants seconds separated by commas, as 0,0,1,2,4"_s;
    } else if (name == u"tls-cert" || name == u"tls-certificate") {
        config->TlsCertificate = value;
        return true;
    } else if (name == u"tls-key") {
        config->TlsKey = value;
        return true;
    } else {
        *error = u"Unknown setting %1"_s.arg(name);
    }
    return false;
}

// Lines "name = value"; blank lines and lines starting with # are skipped.
bool ReadConfigFile(const QString& fileName, TServerConfig* config, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = u"Cannot read the configuration %1: %2"_s.arg(fileName, file.errorString());
        return false;
    }
    QTextStream stream(&file);
    QString line;
    // The counter goes up for every line read, blank and comment lines too, so the number in an
    // error is the line's place in the file.
    for (int number = 1; stream.readLineInto(&line); ++number) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const qsizetype equals = text.indexOf(u'=');
        QString problem;
        // The first bad line stops the file: the message becomes "FILE, line N: problem", and no
        // later line is applied.
        if (equals <= 0)
            problem = u"wants name = value"_s;
        else if (ApplySetting(text.left(equals).trimmed(), text.mid(equals + 1).trimmed(), config,
                              &problem))
            continue;
        *error = u"%1, line %2: %3"_s.arg(fileName).arg(number).arg(problem);
        return false;
    }
    return true;
}

// Finds the first --config and the word after it. Without one, or with --config as the last
// argument, the result is empty and no file is read.
QString ConfigFileOf(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(u"--config"_s);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}
} // namespace

// Fills the help page with the synopsis, the options and the extra sections. The names and
// defaults written here are only text: the parser does not read them.
THelpPage ServerHelp()
{
    THelpPage page;
    page.Program = u"kivo-server"_s;
    page.Summary = u"the Kivo application server"_s;
    page.Synopsis = {u"[--config FILE] [--listen HOST:PORT] [--database FILE] [--demo]"_s,
                     u"[OPTION]..."_s, u"--init-database FILE [--admin-password-file FILE]"_s};
    page.Description =
        u"Serves the Kivo desktop clients and kivoctl over TCP from one database: an SQLite "
        "file, or a PostgreSQL database that several servers may share. A new "
        "database gets the schema and the user Admin in the group Admin; its password is "
        "the admin password setting, or a random one printed once on standard output. With a "
        "certificate and key the server speaks TLS only; without, plain TCP. The "
        "log goes to standard error. SIGINT and SIGTERM stop the server cleanly."_s;
    page.Options = {
        {u"--config"_s, u"FILE"_s,
         u"Read settings from FILE first, one \"name = value\" a line (# starts a comment); "
         "the names are those of the options below without the dashes."_s},
        {u"--listen"_s, u"HOST:PORT"_s, u"The address to listen on (default 127.0.0.1:9000)."_s},
        {u"--database"_s, u"FILE"_s,
         u"The SQLite database (default kivo.db), or a PostgreSQL database given as "
         "postgresql://USER@HOST:PORT/NAME, its password in PGPASSWORD or a password file."_s},
        {u"--init-database"_s, u"FILE"_s,
         u"Make a new database in FILE (schema and Admin, with --demo the demo office too) "
         "and end. Needs the admin password; refuses a FILE that exists."_s},
        {u"--demo"_s, {}, u"Fill an empty database with the demo office, for trying Kivo out."_s},
        {u"--admin-password"_s, u"PW"_s, u"The password of Admin in a new database."_s},
        {u"--admin-password-file"_s, u"FILE"_s, u"The same, read from the first line of FILE."_s},
        {u"--restart-password"_s, u"PW"_s,
         u"The text a client must send to restart the server; without it every restart is "
         "refused."_s},
        {u"--restart-password-file"_s, u"FILE"_s, u"The same, read from the first line of FILE."_s},
        {u"--demo-password"_s, u"PW"_s, u"The password of the demo users other than Admin."_s},
        {u"--auto-dispatch-interval"_s, u"MS"_s,
         u"How often automatic dispatching runs while switched on (default 5000)."_s},
        {u"--statement-time-limit"_s, u"SECONDS"_s,
         u"The longest a client request may run its statements (default 30)."_s},
        {u"--read-threads"_s, u"N"_s,
         u"Threads that run the clients' reads beside the server's own, each with a connection "
         "of its own, so that a long read holds nobody else (default 2; 0 runs every statement "
         "on the server's thread)."_s},
        {u"--logon-delays"_s, u"S1,S2,..."_s,
         u"The delay of the answer to the first, second ... failed log-on of a user or from an "
         "address (default 0,0,1,2,4,8,16,30)."_s},
        {u"--tls-cert"_s, u"FILE"_s,
         u"Serve TLS only, with the certificate of FILE (PEM; the server's certificate first, "
         "then any intermediate ones). Needs --tls-key."_s},
        {u"--tls-key"_s, u"FILE"_s,
         u"The certificate's private key (PEM, RSA or EC, not encrypted); readable by the "
         "server's user only."_s},
        {u"--help"_s, {}, u"Show this help and end."_s},
        {u"--man"_s, {}, u"Write this help as a manual page (roff) and end."_s},
    };
    page.Sections = {
        {u"ENVIRONMENT"_s,
         {u"KIVO_ADMIN_PASSWORD, KIVO_RESTART_PASSWORD, KIVO_DEMO_PASSWORD, "
          "KIVO_STATEMENT_TIME_LIMIT and KIVO_LOGON_DELAYS stand for the options of the same "
          "names. The environment wins over the configuration file, the command line over "
          "both."_s}},
        {u"FILES"_s,
         {u"/etc/kivo/kivo-server.conf: the configuration the packaged service reads; it and "
          "the password files it names are readable by root and the kivo group only."_s,
          u"/var/lib/kivo/kivo.db: the packaged service's database."_s}},
        {u"EXIT STATUS"_s,
         {u"0 after a clean stop or a database made; 1 when the database cannot be opened or "
          "made, or the address is taken; 2 on a bad option or setting."_s}},
        {u"SEE ALSO"_s, {u"kivoctl(1)"_s}},
    };
    page.Version = u"Kivo"_s;
    return page;
}

// The same page rendered as plain text by HelpText.
QString ServerUsage()
{
    return HelpText(ServerHelp());
}

// Resets *help first, so it stays None unless --help or --man appears. Those two only set *help
// and parsing goes on, so a bad argument after them still makes the call fail.
bool ParseServerArguments(const QStringList& arguments, TServerConfig* config, QString* error,
                          TServerHelp* help)
{
    *help = TServerHelp::None;
    // The file is read before anything else so the environment and the command line can overwrite
    // it; a file that cannot be read or holds a bad line ends the parse.
    const QString configFile = ConfigFileOf(arguments);
    if (!configFile.isEmpty() && !ReadConfigFile(configFile, config, error))
        return false;
    // Only these five variables are read, and an unset or empty one is skipped.
    const auto env = QProcessEnvironment::systemEnvironment();
    for (const auto& [variable, name] :
         {std::pair{u"KIVO_ADMIN_PASSWORD"_s, u"admin-password"_s},
          std::pair{u"KIVO_RESTART_PASSWORD"_s, u"restart-password"_s},
          std::pair{u"KIVO_DEMO_PASSWORD"_s, u"demo-password"_s},
          std::pair{u"KIVO_STATEMENT_TIME_LIMIT"_s, u"statement-time-limit"_s},
          std::pair{u"KIVO_LOGON_DELAYS"_s, u"logon-delays"_s}}) {
        const QString value = env.value(variable);
        // On a bad value, the setting's name at the head of the message is swapped for the
        // variable's. "statement-time-limit wants whole seconds (1 or more)" becomes
        // "KIVO_STATEMENT_TIME_LIMIT wants whole seconds (1 or more)".
        if (!value.isEmpty() && !ApplySetting(name, value, config, error)) {
            *error = variable + error->mid(name.size());
            return false;
        }
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Takes the next argument as the value and moves i past it, so the value is not read again
        // as an argument. With nothing after the option it fails, naming the option.
        auto value = [&](QString* target) {
            if (i + 1 >= arguments.size()) {
                *error = u"%1 needs a value"_s.arg(arg);
                return false;
            }
            *target = arguments[++i];
            return true;
        };
        QString text;
        if (arg == u"--help" || arg == u"-h") {
            *help = TServerHelp::Help;
        } else if (arg == u"--man") {
            *help = TServerHelp::Man;
        } else if (arg == u"--demo") {
            config->Demo = true;
        } else if (arg == u"--config") {
            if (!value(&text))
                return false;
        } else if (arg == u"--init-database") {
            // Stores the path in DatabaseFile, so a --database given after it overwrites it, and
            // it overwrites one given before.
            if (!value(&config->DatabaseFile))
                return false;
            config->InitDatabase = true;
        } else if (arg.startsWith(u"--") && SettingNames.contains(arg.mid(2))) {
            if (!value(&text))
                return false;
            if (!ApplySetting(arg.mid(2), text, config, error)) {
                error->prepend(u"--"_s);
                return false;
            }
        } else {
            *error = u"Unknown argument %1"_s.arg(arg);
            return false;
        }
    }
    // Checked after all three sources, so a certificate from the file and a key from the command
    // line still make a pair; exactly one of the two set is refused.
    if (config->TlsCertificate.isEmpty() != config->TlsKey.isEmpty()) {
        *error = u"TLS needs both a certificate (tls-cert) and its key (tls-key)"_s;
        return false;
    }
    return true;
}
