// TLS between a real server and its clients: the protocol client, kivoctl, and what a server
// with a certificate does with clients that speak plain TCP.

#include "tests/fixtures/TestCertificates.h"
#include "tests/fixtures/TestServer.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// The exact refusal text for an unverifiable chain. %1 takes the host given to ConnectToHost, so
// it matches both the protocol client and kivoctl's stderr line.
const QString UnknownIssuer =
    u"The certificate of %1 cannot be trusted: The issuer certificate of a locally looked up "
    "certificate could not be found; No certificates could be verified"_s;
// The exact refusal text when the certificate is trusted but does not name the host that was
// connected to.
const QString WrongHost = u"The certificate of %1 cannot be trusted: The host name did not match "
                          "any of the valid hosts for this certificate"_s;

// The captured result of one kivoctl process, with both output streams decoded as UTF-8.
struct TCtlRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};
} // namespace

// Each slot starts its own server; the certificates are made once in initTestCase and shared by
// all slots.
class TestTls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void session_data();
    void session();
    void plainClientIsRefusedAndServerGoesOn();
    void tlsClientOfPlainServer();
    void startRefused_data();
    void startRefused();

private:
    // Returns null if the server fails to start, after printing the server's log as a warning so
    // that the failing QVERIFY shows why.
    std::unique_ptr<TTestServer> StartServer(const QString& certificate);
    // Runs the program named by KIVOCTL_BIN with the port, the test password and a 10-second
    // timeout, followed by the caller's words.
    TCtlRun Ctl(quint16 port, const QStringList& arguments);

    TTestCertificates FCertificates;
};

void TestTls::initTestCase()
{
    // Without the certificate files no slot can run, so a failure here stops the whole case and
    // shows the fixture's error.
    QVERIFY2(FCertificates.Make(), qPrintable(FCertificates.Error()));
}

std::unique_ptr<TTestServer> TestTls::StartServer(const QString& certificate)
{
    TTestServer::TOptions options;
    options.ExtraArguments = FCertificates.ServerArguments(certificate);
    auto server = std::make_unique<TTestServer>(options);
    if (!server->Start()) {
        qWarning("%s", qPrintable(server->Log()));
        return nullptr;
    }
    return server;
}

TCtlRun TestTls::Ctl(quint16 port, const QStringList& arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("KIVOCTL_BIN"),
                  QStringList{u"--port"_s, QString::number(port), u"--password"_s,
                              u"admin-secret"_s, u"--timeout"_s, u"10"_s} +
                      arguments);
    // Waits at most 30 seconds; the streams hold whatever was written by then.
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestTls::session_data()
{
    QTest::addColumn<QString>("certificate"); // the server's
    QTest::addColumn<QString>("authority");   // given to the client; empty: the system's only
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("refusal"); // %1: the host; empty when the session must work
    QTest::newRow("the office's authority, by address")
        << u"server"_s << u"ca"_s << u"127.0.0.1"_s << QString();
    QTest::newRow("the office's authority, by name")
        << u"server"_s << u"ca"_s << u"localhost"_s << QString();
    QTest::newRow("unknown issuer") << u"unknown"_s << u"ca"_s << u"127.0.0.1"_s << UnknownIssuer;
    // The client gets no authority file, and the system store is expected not to know the test
    // authority.
    QTest::newRow("no authority given: the system's do not know it")
        << u"server"_s << QString() << u"127.0.0.1"_s << UnknownIssuer;
    // The authority is trusted here, so only the host check can refuse.
    QTest::newRow("wrong host name") << u"elsewhere"_s << u"ca"_s << u"127.0.0.1"_s << WrongHost;
}

void TestTls::session()
{
    QFETCH(QString, certificate);
    QFETCH(QString, authority);
    QFETCH(QString, host);
    QFETCH(QString, refusal);
    const auto server = StartServer(certificate);
    QVERIFY(server);
    // An empty authority stays an empty file name, which means system authorities only for the
    // client and --tls without --ca for kivoctl.
    const QString caFile = authority.isEmpty() ? QString() : FCertificates.Certificate(authority);

    TProtocolClient client;
    client.SetTimeout(10000);
    client.SetTls({true, caFile});
    const bool connected = client.ConnectToHost(host, server->Port());
    if (refusal.isEmpty()) {
        QVERIFY2(connected, qPrintable(client.LastSocketErrorString()));
        QVERIFY(client.Login(u"Admin"_s, u"admin-secret"_s).Verified);
        QCOMPARE(client.Query({u"select count(*) from Customer"_s}).Rows.size(), 1);
    } else {
        // The refusal must come from the certificate check and carry the exact text with the host
        // filled in.
        QVERIFY(!connected);
        QVERIFY(client.CertificateRefused());
        QCOMPARE(client.LastSocketErrorString(), refusal.arg(host));
    }

    QStringList arguments = {u"--host"_s, host};
    // Gives kivoctl the same trust as the client: --ca implies TLS, and --tls alone relies on the
    // system authorities.
    arguments += caFile.isEmpty() ? QStringList{u"--tls"_s} : QStringList{u"--ca"_s, caFile};
    const TCtlRun ctl = Ctl(server->Port(), arguments + QStringList{u"who"_s});
    if (refusal.isEmpty()) {
        QCOMPARE(ctl.ExitCode, 0);
        QVERIFY2(ctl.Out.contains(u"Admin"_s), qPrintable(ctl.Out));
    } else {
        // Exit 2 and this exact line are what RunKivoCtl writes when ConnectToHost fails.
        QCOMPARE(ctl.ExitCode, 2);
        QCOMPARE(ctl.Err, u"kivoctl: cannot connect to %1:%2: %3\n"_s.arg(host)
                              .arg(server->Port())
                              .arg(refusal.arg(host)));
    }
}

void TestTls::plainClientIsRefusedAndServerGoesOn()
{
    const auto server = StartServer(u"server"_s);
    QVERIFY(server);
    TProtocolClient plain;
    plain.SetTimeout(10000);
    QVERIFY(plain.ConnectToHost(u"127.0.0.1"_s, server->Port()));
    bool verified = false;
    // Over a plain socket, the login may come back unverified or throw TProtocolError; either one
    // counts as refused.
    try {
        verified = plain.Login(u"Admin"_s, u"admin-secret"_s).Verified;
    } catch (const TProtocolError&) {
    }
    QVERIFY(!verified);
    // Nothing of the plain attempt lingers: a TLS client is served.
    TProtocolClient tls;
    // A second client on the same server shows that it kept accepting connections after the plain
    // attempt.
    tls.SetTls({true, FCertificates.Certificate(u"ca"_s)});
    QVERIFY2(tls.ConnectToHost(u"127.0.0.1"_s, server->Port()),
             qPrintable(tls.LastSocketErrorString()));
    QVERIFY(tls.Login(u"Admin"_s, u"admin-secret"_s).Verified);
    // The password went nowhere in the clear: the log names no such thing.
    QVERIFY(!server->Log().contains(u"admin-secret"_s));
}

void TestTls::tlsClientOfPlainServer()
{
    // Started without TLS arguments, so the server speaks plain TCP.
    TTestServer server;
    QVERIFY(server.Start());
    TProtocolClient client;
    client.SetTimeout(10000);
    client.SetTls({true, FCertificates.Certificate(u"ca"_s)});
    // Only the presence of some error text is checked, not its wording.
    QVERIFY(!client.ConnectToHost(u"127.0.0.1"_s, server.Port()));
    QVERIFY(!client.LastSocketErrorString().isEmpty());
    // The server survives the bytes of a TLS greeting.
    QVERIFY(server.ConnectAdmin()->IsConnected());

    // An authority file without a certificate in it is said so before any connection.
    TProtocolClient misconfigured;
    misconfigured.SetTls({true, FCertificates.Key(u"ca"_s) + u".missing"_s});
    QVERIFY(!misconfigured.ConnectToHost(u"127.0.0.1"_s, server.Port()));
    QVERIFY(misconfigured.CertificateRefused());
    QCOMPARE(misconfigured.LastSocketErrorString(),
             u"The certificate authority file %1.missing holds no readable certificate"_s.arg(
                 FCertificates.Key(u"ca"_s)));
}

void TestTls::startRefused_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    // The path has no -crt or -key suffix, so it reaches the server unchanged.
    QTest::newRow("no such certificate")
        << u"/nonexistent/kivo.crt"_s << u"ca-key"_s
        << u"Cannot read the TLS certificate /nonexistent/kivo.crt"_s;
    // A certificate file is given where the key belongs.
    QTest::newRow("a key for a certificate")
        << u"server-crt"_s << u"server-crt"_s << u"holds no unencrypted PEM key (RSA or EC)"_s;
    // A key file is given where the certificate belongs.
    QTest::newRow("a key for a certificate, the other way")
        << u"server-key"_s << u"server-key"_s << u"holds no PEM certificate"_s;
}

void TestTls::startRefused()
{
    QFETCH(QString, certificate);
    QFETCH(QString, key);
    QFETCH(QString, message);
    // Maps "NAME-crt" to Certificate(NAME) and "NAME-key" to Key(NAME). chopped(4) drops the
    // 4-character suffix, so "server-crt" becomes Certificate("server"). Any other name is used as
    // a literal path.
    const auto file = [&](const QString& name) {
        if (name.endsWith(u"-crt"_s))
            return FCertificates.Certificate(name.chopped(4));
        if (name.endsWith(u"-key"_s))
            return FCertificates.Key(name.chopped(4));
        return name;
    };
    TTestServer::TOptions options;
    options.ExtraArguments = {u"--tls-cert"_s, file(certificate), u"--tls-key"_s, file(key)};
    TTestServer server(options);
    // The server must refuse to start, and the expected message need only appear somewhere in its
    // log.
    QVERIFY(!server.Start());
    QVERIFY2(server.Log().contains(message), qPrintable(server.Log()));
}

QTEST_GUILESS_MAIN(TestTls)
#include "tst_tls.moc"
