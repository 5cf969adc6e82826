// `kivo --print-invoice` as a script runs it: the real program against a real kivo-server,
// no window, the PDF read back, and every failure with its reason and exit status 1.
#include "tests/client/invoicing/InvoiceFixture.h"
#include "tests/fixtures/TestCertificates.h"
#include "tests/fixtures/TestServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Runs the built client as a separate process against the shared test server and checks its exit
// status, standard error and the PDF it writes.
class TestInvoiceCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void prints_data();
    void prints();
    void fails_data();
    void fails();
    void overTls_data();
    void overTls();

private:
    // Runs kivo with the arguments and the password; the exit status.
    int Run(const QStringList& arguments, const QString& password);

    // One server for the whole class, filled and started once in initTestCase; overTls starts its
    // own.
    TTestServer FServer;
    // Holds the PDFs and serves as the child's configuration and runtime folder.
    QTemporaryDir FDir;
    // Standard error of the last run that finished within its time limit; a run that times out
    // leaves the previous value.
    QString FErrors;
};

void TestInvoiceCommand::initTestCase()
{
    // The fixture must be prepared before Start, since the server is started on the filled
    // database.
    FServer.Prepare(InvoiceFixture::Fill);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    // A user in no group holds no rights, so the invoices are not his to read.
    const auto text = [](const QString& name, const QString& value) {
        return TParam{name, TValue::Text(value), TParamDir::In};
    };
    // The three text parameters are passed by position, named "0" to "2".
    FServer.ConnectAdmin()->CallMethod(
        u"SecurityDM.AddUser"_s,
        {text(u"0"_s, u"Nobody"_s), text(u"1"_s, u"pw"_s), text(u"2"_s, u"pw"_s)});
}

int TestInvoiceCommand::Run(const QStringList& arguments, const QString& password)
{
    QProcess kivo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password reaches the child through the environment rather than the command line.
    environment.insert(u"KIVO_PASSWORD"_s, password);
    // No display at all: the program must not need one.
    environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.remove(u"DISPLAY"_s);
    // Pointing the config and runtime folders at the temporary dir keeps whatever the child reads
    // or writes there out of the user's own settings.
    environment.insert(u"XDG_CONFIG_HOME"_s, FDir.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, FDir.path());
    kivo.setProcessEnvironment(environment);
    kivo.start(QString::fromUtf8(KIVO_CLIENT_BIN), arguments);
    // A run still going after 60 seconds counts as -1, like a crash, so neither can be mistaken
    // for exit status 0 or 1.
    if (!kivo.waitForFinished(60000))
        return -1;
    FErrors = QString::fromUtf8(kivo.readAllStandardError());
    return kivo.exitStatus() == QProcess::NormalExit ? kivo.exitCode() : -1;
}

void TestInvoiceCommand::prints_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("lines");
    // The lines must appear in this order in the PDF text.
    QTest::newRow("customer") << u"customer:71446"_s << 1
                              << QStringList{u"Invoice No: 71446"_s, u"Total: $112.50"_s};
    QTest::newRow("driver") << u"driver:502"_s << 2
                            << QStringList{u"Pay:"_s, u"Ana Cruz"_s, u"Total: $696.09"_s};
    QTest::newRow("customer date")
        << u"customer-date:2026-03-31"_s << 4
        << QStringList{u"Invoice No: 71446"_s, u"Invoice No: 71447"_s, u"Page 3 of 3"_s};
}

void TestInvoiceCommand::prints()
{
    QFETCH(QString, what);
    QFETCH(int, pages);
    QFETCH(QStringList, lines);
    // The PDF is named after the part before the colon, e.g. "customer-date.pdf".
    const QString pdf = FDir.filePath(what.section(u':', 0, 0) + u".pdf"_s);
    QCOMPARE(Run({u"--connection"_s, u"127.0.0.1:%1"_s.arg(FServer.Port()), u"--user"_s, u"Admin"_s,
                  u"--print-invoice"_s, what, u"--pdf"_s, pdf},
                 FServer.Options().AdminPassword),
             0);
    QCOMPARE(FErrors, QString());
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    // The skip comes after the run, so the exit status and the empty standard error are still
    // checked without the PDF reader.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QProcess read;
    read.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY(read.waitForFinished(30000));
    // Runs of spaces from -layout's column padding shrink to one, so expected lines match whatever
    // widths the columns get.
    const QString text = QString::fromUtf8(read.readAllStandardOutput())
                             .replace(QRegularExpression(u" +"_s), u" "_s);
    // pdftotext ends each page with a form feed, so their count is the page count.
    QCOMPARE(text.count(u'\f'), pages);
    qsizetype from = 0;
    for (const QString& line : lines) {
        // Each search starts where the previous line was found, so the lines must occur in the
        // listed order.
        from = text.indexOf(line, from);
        QVERIFY2(from >= 0, qPrintable(line + u" missing from:\n"_s + text));
    }
}

void TestInvoiceCommand::fails_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("serverThere");
    QTest::addColumn<QString>("reason");
    const QString admin = u"admin-secret"_s;
    QTest::newRow("unknown customer invoice") << u"customer:99999"_s << u"Admin"_s << admin << true
                                              << u"There is no customer invoice 99999.\n"_s;
    QTest::newRow("unknown driver invoice")
        << u"driver:1"_s << u"Admin"_s << admin << true << u"There is no driver invoice 1.\n"_s;
    QTest::newRow("no invoices that day")
        << u"customer-date:2020-01-31"_s << u"Admin"_s << admin << true
        << u"There are no customer invoices dated 31/01/2020.\n"_s;
    QTest::newRow("bad choice")
        << u"invoice:1"_s << u"Admin"_s << admin << true
        << u"--print-invoice takes customer:NUMBER, driver:NUMBER or customer-date:yyyy-mm-dd, "
           "not \"invoice:1\".\n"_s;
    // Only the start of the message is compared, as for the wrong password and missing server
    // rows.
    QTest::newRow("bad date") << u"customer-date:31/03/2026"_s << u"Admin"_s << admin << true
                              << u"--print-invoice takes customer:NUMBER"_s;
    QTest::newRow("wrong password") << u"customer:71446"_s << u"Admin"_s << u"guess"_s << true
                                    << u"The server refused the logon of Admin: "_s;
    QTest::newRow("no rights")
        << u"customer:71446"_s << u"Nobody"_s << u"pw"_s << true
        << u"You do not have the right to read rows of InvoicesCustomer.\n"_s;
    QTest::newRow("no server") << u"customer:71446"_s << u"Admin"_s << admin << false
                               << u"Cannot connect to 127.0.0.1:"_s;
}

void TestInvoiceCommand::fails()
{
    QFETCH(QString, what);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, serverThere);
    QFETCH(QString, reason);
    quint16 port = FServer.Port();
    if (!serverThere) {
        // A port nobody listens on: one just freed.
        QTcpServer probe;
        // Binding port 0 on localhost picks a free port; when probe is destroyed at the end of
        // this block, nothing listens there.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QString pdf = FDir.filePath(u"failed.pdf"_s);
    QCOMPARE(Run({u"--connection"_s, u"127.0.0.1:%1"_s.arg(port), u"--user"_s, user,
                  u"--print-invoice"_s, what, u"--pdf"_s, pdf},
                 password),
             1);
    // The reasons are compared as prefixes, so a row may give only the fixed start of a longer
    // message.
    QVERIFY2(FErrors.startsWith(reason), qPrintable(FErrors));
    // Every failure must leave no PDF behind.
    QVERIFY(!QFile::exists(pdf));
}

void TestInvoiceCommand::overTls_data()
{
    QTest::addColumn<QStringList>("tlsArguments");
    // Each --ca value here is a certificate name that overTls swaps for a file path.
    QTest::addColumn<QString>("reason"); // empty: printed
    QTest::newRow("the office's authority") << QStringList{u"--ca"_s, u"ca"_s} << QString();
    QTest::newRow("--tls with the authority")
        << QStringList{u"--tls"_s, u"--ca"_s, u"ca"_s} << QString();
    QTest::newRow("an authority that did not issue it")
        << QStringList{u"--ca"_s, u"stranger-ca"_s}
        << u"Cannot connect to 127.0.0.1:PORT (10900): The certificate of 127.0.0.1 cannot be "
           "trusted: "_s;
    // Without --tls or --ca the client fails to connect to a server that speaks only TLS.
    QTest::newRow("no --tls") << QStringList{} << u"Cannot connect to 127.0.0.1:PORT"_s;
}

// Scripts reach a server that speaks only TLS with --tls and --ca, and are refused with the
// reason when its certificate cannot be trusted.
void TestInvoiceCommand::overTls()
{
    QFETCH(QStringList, tlsArguments);
    QFETCH(QString, reason);
    TTestCertificates certificates;
    QVERIFY2(certificates.Make(), qPrintable(certificates.Error()));
    TTestServer::TOptions options;
    options.ExtraArguments = certificates.ServerArguments();
    // A server of its own with the certificate arguments; the shared FServer is left as it is.
    TTestServer server(options);
    server.Prepare(InvoiceFixture::Fill);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    const qsizetype ca = tlsArguments.indexOf(u"--ca"_s);
    // Replaces the name after --ca with the path to the matching certificate file.
    if (ca >= 0)
        tlsArguments[ca + 1] = certificates.Certificate(tlsArguments[ca + 1]);

    const QString pdf = FDir.filePath(u"tls.pdf"_s);
    // Removing any earlier tls.pdf makes the file checks below depend on this run alone.
    QFile::remove(pdf);
    const int status =
        Run(QStringList{u"--connection"_s, u"127.0.0.1:%1"_s.arg(server.Port()), u"--user"_s,
                        u"Admin"_s, u"--print-invoice"_s, u"customer:71446"_s, u"--pdf"_s, pdf} +
                tlsArguments,
            options.AdminPassword);
    if (reason.isEmpty()) {
        QCOMPARE(FErrors, QString());
        QCOMPARE(status, 0);
        QVERIFY(QFileInfo(pdf).size() > 0);
        return;
    }
    QCOMPARE(status, 1);
    // The port is known only once this server is running, so the PLACEHOLDER in the reason is
    // filled in here.
    reason.replace(u"PORT"_s, QString::number(server.Port()));
    QVERIFY2(FErrors.startsWith(reason), qPrintable(FErrors));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestInvoiceCommand)
#include "tst_invoicecommand.moc"
