// The schema versions of kivo-server: a database of every earlier version, an empty file
// included, is brought to the current version at start with its rows kept; a newer one is
// refused.

#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/schema/Schema.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int EmptyFile = -1;
constexpr int BeforeVersions = -2; // tables made by a server that kept no version

int VersionOf(const QString& file)
{
    TDatabase db;
    db.Open(file);
    return Schema::Version(db);
}

} // namespace

class TMigrationsTest : public QObject {
    Q_OBJECT
private slots:
    void reachesCurrentVersion_data();
    void reachesCurrentVersion();
    void newerDatabaseRefused();
    void clientCannotChangeVersion();
};

void TMigrationsTest::reachesCurrentVersion_data()
{
    QTest::addColumn<int>("from");
    QTest::newRow("empty file") << EmptyFile;
    QTest::newRow("before versions were kept") << BeforeVersions;
    for (int version = 1; version < Schema::CurrentVersion(); ++version)
        QTest::addRow("version %d", version) << version;
}

void TMigrationsTest::reachesCurrentVersion()
{
    QFETCH(int, from);
    TTestServer server;
    if (from != EmptyFile) {
        TDatabase db;
        db.Open(server.DatabaseFile());
        if (from == BeforeVersions)
            db.ExecSchema(QString::fromUtf8(Schema::Ddl()));
        else
            Schema::Migrate(db, from);
        QCOMPARE(Schema::Version(db), from == BeforeVersions ? 0 : from);
        Schema::CreateAdministrator(db, server.Options().AdminPassword);
        FixtureRows::Exec(db, u"insert into Customer (CustomerID, CustomerName) values "
                              "('KEEP', 'Kept Freight')"_s);
    }
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto admin = server.ConnectAdmin();
    const TResultSet kept =
        admin->Query({u"select CustomerName from Customer where CustomerID='KEEP'"_s});
    QCOMPARE(kept.Rows.size(), from == EmptyFile ? 0 : 1);
    // Every table of the current schema is there.
    QCOMPARE(admin->Query({u"select count(*) from DispatchesToday"_s}).Rows.size(), 1);
    admin.reset();
    QVERIFY(server.Stop());
    QCOMPARE(VersionOf(server.DatabaseFile()), Schema::CurrentVersion());

    // A second start finds nothing to do and keeps the rows.
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    QVERIFY2(!server.Log().contains(u"brought from schema version"_s), qPrintable(server.Log()));
    admin = server.ConnectAdmin();
    QCOMPARE(admin->Query({u"select * from Customer where CustomerID='KEEP'"_s}).Rows.size(),
             from == EmptyFile ? 0 : 1);
}

void TMigrationsTest::newerDatabaseRefused()
{
    TTestServer server;
    server.Prepare([](TDatabase& db) { db.SetSchemaVersion(Schema::CurrentVersion() + 1); });
    QVERIFY(!server.Start());
    QVERIFY2(server.Log().contains(u"has schema version %1, newer than this server knows "
                                   "(version %2)"_s.arg(Schema::CurrentVersion() + 1)
                                       .arg(Schema::CurrentVersion())),
             qPrintable(server.Log()));
    QCOMPARE(VersionOf(server.DatabaseFile()), Schema::CurrentVersion() + 1);
}

// Only the server's own steps set the version.
void TMigrationsTest::clientCannotChangeVersion()
{
    TTestServer server;
    server.Prepare({});
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto admin = server.ConnectAdmin();
    QVERIFY(!ServerErrorOf([&] { admin->Exec({u"PRAGMA user_version = 0"_s}); }).isEmpty());
    admin.reset();
    QVERIFY(server.Stop());
    QCOMPARE(VersionOf(server.DatabaseFile()), Schema::CurrentVersion());
}

QTEST_GUILESS_MAIN(TMigrationsTest)
#include "tst_migrations.moc"
