#include "server/core/ServerConfig.h"

#include <QProcessEnvironment>

using namespace Qt::Literals::StringLiterals;

namespace {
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

bool ParseTimeLimit(const QString& text, TServerConfig* config)
{
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 1)
        return false;
    config->StatementTimeLimitSeconds = seconds;
    return true;
}
} // namespace

QString ServerUsage()
{
    return u"Usage: kivo-server [--listen HOST:PORT] [--database FILE] [--demo]\n"
           "                   [--admin-password PW] [--restart-password PW] [--demo-password PW]\n"
           "                   [--auto-dispatch-interval MS] [--statement-time-limit SECONDS]\n"
           "                   [--logon-delays S1,S2,...]\n"
           "Environment: KIVO_ADMIN_PASSWORD, KIVO_RESTART_PASSWORD, KIVO_DEMO_PASSWORD,\n"
           "             KIVO_STATEMENT_TIME_LIMIT, KIVO_LOGON_DELAYS.\n"
           "Default: --listen 127.0.0.1:9000 --database kivo.db\n"_s;
}

bool ParseServerArguments(const QStringList& arguments, TServerConfig* config, QString* error,
                          bool* help)
{
    const auto env = QProcessEnvironment::systemEnvironment();
    config->AdminPassword = env.value(u"KIVO_ADMIN_PASSWORD"_s);
    config->RestartPassword = env.value(u"KIVO_RESTART_PASSWORD"_s);
    config->DemoPassword = env.value(u"KIVO_DEMO_PASSWORD"_s);
    const QString timeLimit = env.value(u"KIVO_STATEMENT_TIME_LIMIT"_s);
    if (!timeLimit.isEmpty() && !ParseTimeLimit(timeLimit, config)) {
        *error = u"KIVO_STATEMENT_TIME_LIMIT wants whole seconds (1 or more)"_s;
        return false;
    }
    const QString delays = env.value(u"KIVO_LOGON_DELAYS"_s);
    if (!delays.isEmpty() && !TLogonThrottle::ParseSchedule(delays, &config->LogonDelaysMs)) {
        *error = u"KIVO_LOGON_DELAYS wants seconds separated by commas, as 0,0,1,2,4"_s;
        return false;
    }
    *help = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        auto value = [&](QString* target) {
            if (i + 1 >= arguments.size()) {
                *error = u"%1 needs a value"_s.arg(arg);
                return false;
            }
            *target = arguments[++i];
            return true;
        };
        if (arg == u"--help" || arg == u"-h") {
            *help = true;
        } else if (arg == u"--demo") {
            config->Demo = true;
        } else if (arg == u"--listen") {
            QString text;
            if (!value(&text))
                return false;
            if (!ParseListen(text, config)) {
                *error = u"--listen wants HOST:PORT, not %1"_s.arg(text);
                return false;
            }
        } else if (arg == u"--database") {
            if (!value(&config->DatabaseFile))
                return false;
        } else if (arg == u"--admin-password") {
            if (!value(&config->AdminPassword))
                return false;
        } else if (arg == u"--restart-password") {
            if (!value(&config->RestartPassword))
                return false;
        } else if (arg == u"--auto-dispatch-interval") {
            QString text;
            if (!value(&text))
                return false;
            bool ok = false;
            config->AutoDispatchIntervalMs = text.toInt(&ok);
            if (!ok || config->AutoDispatchIntervalMs < 100) {
                *error = u"--auto-dispatch-interval wants milliseconds (100 or more)"_s;
                return false;
            }
        } else if (arg == u"--statement-time-limit") {
            QString text;
            if (!value(&text))
                return false;
            if (!ParseTimeLimit(text, config)) {
                *error = u"--statement-time-limit wants whole seconds (1 or more)"_s;
                return false;
            }
        } else if (arg == u"--logon-delays") {
            QString text;
            if (!value(&text))
                return false;
            if (!TLogonThrottle::ParseSchedule(text, &config->LogonDelaysMs)) {
                *error = u"--logon-delays wants seconds separated by commas, as 0,0,1,2,4"_s;
                return false;
            }
        } else if (arg == u"--demo-password") {
            if (!value(&config->DemoPassword))
                return false;
        } else {
            *error = u"Unknown argument %1"_s.arg(arg);
            return false;
        }
    }
    return true;
}
