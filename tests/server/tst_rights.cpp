// The server holds every client statement and posted row to the session's rights, limits a
// user without "View All Customers" to his groups' customers, and refuses an update of
// columns another user changed meanwhile. Against a real demo server.
#include "protocol/Messages.h"
#include "tests/fixtures/TestServer.h"

#include <QSet>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks against a demo server that each client statement and posted row is held to the rights of
// the session's user. It also checks that harbour reads and writes only the customers of its
// groups, and that an update carrying a column's old value is refused once that column changed.
// Client opens one session per user on first use and keeps it in FClients, so a user's requests
// across slots share it; Query is a shorthand through it. Errors are read with ServerErrorOf and
// compared as whole texts, where an empty text means the server did the work. HarbourCustomers
// holds the customer ids harbour may see, and the set checks compare result ids against it.
const QSet<QString> HarbourCustomers = {u"HARBOURC"_s, u"HARBOURO"_s, u"HBRLOG"_s, u"PORTSIDE"_s};
// The refusal expected when an update's old value no longer matches the stored one.
const QString ChangedByOtherUser =
    u"This entry was changed by another user. Reload it to see the changes."_s;
// %1 takes the table name. This is the refusal for a statement whose reading of Customer cannot be
// limited.
const QString HarbourShape = u"You may see only the customers of your groups, and this "
                             "statement reads %1 in a way that cannot be limited to them."_s;

TParam Text(const QString& name, const QString& value)
{
    return TParam{name, TValue::Text(value), TParamDir::In};
}

// Every value of the CustomerID column of the result, upper-cased.
QSet<QString> CustomerIds(const TResultSet& result)
{
    // Stays -1 when no column matches, and the last matching column wins if several do.
    int column = -1;
    for (int i = 0; i < result.Columns.size(); ++i)
        if (result.Columns[i].Name.compare(u"CustomerID"_s, Qt::CaseInsensitive) == 0)
            column = i;
    QSet<QString> ids;
    for (const TRow& row : result.Rows)
        ids.insert(column < 0 ? u"<no CustomerID column>"_s : row[column].AsString().toUpper());
    return ids;
}

} // namespace

// Slots share one demo server and the sessions kept in FClients, so a write made in one slot is
// visible to those after it.
class TestRights : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void postedRows_data();
    void postedRows();
    void rightsApplyFromTheNextLogOn();
    void harbourReadsOnlyItsCustomers_data();
    void harbourReadsOnlyItsCustomers();
    void harbourRefusedShapes_data();
    void harbourRefusedShapes();
    void harbourPostsOnlyForItsCustomers();
    void harbourQuickSearchStaysLimited();
    void serverMethodsKeepTheirAuthority();
    void codedMessagesNeedTheirRights_data();
    void codedMessagesNeedTheirRights();
    void lostUpdateOnOneCustomer();
    void lostUpdateOnOneJob();
    void yesNoReadAsTrueMatchesAnyTrue();
    void deleteOfAGoneRowIsReported();

private:
    TProtocolClient& Client(const QString& user);
    TResultSet Query(const QString& user, const QString& sql);

    // Demo mode gives the server its demo users, who log on with Options().DemoPassword.
    TTestServer FServer{[] {
        TTestServer::TOptions options;
        options.Demo = true;
        return options;
    }()};
    QHash<QString, std::shared_ptr<TProtocolClient>> FClients;
};

void TestRights::initTestCase()
{
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
}

TProtocolClient& TestRights::Client(const QString& user)
{
    // operator[] inserts a null pointer on first lookup, which the next lines fill. Admin connects
    // through ConnectAdmin, and every other user uses the demo password.
    auto& client = FClients[user];
    if (!client)
        client = user == u"Admin"_s ? FServer.ConnectAdmin()
                                    : FServer.Connect(user, FServer.Options().DemoPassword);
    return *client;
}

TResultSet TestRights::Query(const QString& user, const QString& sql)
{
    return Client(user).Query({sql});
}

void TestRights::statements_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error"); // empty: the statement runs

    // e.g. ("update rows of", "Customer") gives "You do not have the right to update rows of
    // Customer."
    const auto refused = [](const QString& what, const QString& table) {
        return u"You do not have the right to %1 %2."_s.arg(what, table);
    };
    QTest::newRow("calltaker may not rename customers")
        << u"calltaker"_s << u"update Customer set CustomerName='pwned'"_s
        << refused(u"update rows of"_s, u"Customer"_s);
    QTest::newRow("calltaker may not delete drivers")
        << u"calltaker"_s << u"delete from Driver"_s << refused(u"delete rows of"_s, u"Driver"_s);
    // "where 1 = 0" inserts nothing, yet it is refused, so the check goes by what the statement
    // names, not by rows changed.
    QTest::newRow("calltaker: a write hidden behind a select")
        << u"calltaker"_s
        << u"insert into Driver (DriverID, FirstName) select CustomerID, CustomerName from "
           "Customer where 1 = 0"_s
        << refused(u"insert rows into"_s, u"Driver"_s);
    QTest::newRow("calltaker remembers a reference")
        << u"calltaker"_s
        << u"insert into CustomerReference (CustomerID, Reference) values ('ACME', 'CT-1')"_s
        << QString();
    QTest::newRow("calltaker reads the zone matrix")
        << u"calltaker"_s << u"select * from Zones"_s << QString();
    QTest::newRow("calltaker may not read driver invoices")
        << u"calltaker"_s << u"select count(*) from InvoicesDriver"_s
        << u"You do not have the right to read rows of InvoicesDriver."_s;
    // A table read only inside a subquery is checked too.
    QTest::newRow("calltaker: a read hidden in a subquery")
        << u"calltaker"_s
        << u"select CustomerID from Customer where CustomerID in (select DriverID from "
           "InvoicesDriver)"_s
        << u"You do not have the right to read rows of InvoicesDriver."_s;
    // Several allowed rows use a no-op like "Notes = Notes where JobRef = -1", so success shows
    // only that the rights check passed and the demo data is untouched.
    QTest::newRow("dispatcher edits today's jobs")
        << u"dispatcher"_s << u"update DispatchesToday set Notes = Notes where JobRef = -1"_s
        << QString();
    QTest::newRow("dispatcher deletes drivers")
        << u"dispatcher"_s << u"delete from Driver where DriverID = 'NOBODY'"_s << QString();
    QTest::newRow("dispatcher reads driver invoices")
        << u"dispatcher"_s << u"select count(*) from InvoicesDriver"_s << QString();
    QTest::newRow("dispatcher may not change zones")
        << u"dispatcher"_s << u"update Zones set Zones = Zones where Origin = -1"_s
        << refused(u"update rows of"_s, u"Zones"_s);
    // The write is refused even though the table it reads in its subquery is allowed.
    QTest::newRow("dispatcher: the write behind a subquery is caught")
        << u"dispatcher"_s
        << u"delete from ZoneException where CustomerID in (select CustomerID from "
           "DispatchesToday where 1 = 0)"_s
        << refused(u"delete rows of"_s, u"ZoneException"_s);
    QTest::newRow("accounts edits customers")
        << u"accounts"_s << u"update Customer set Email = Email where CustomerID = 'NOBODY'"_s
        << QString();
    QTest::newRow("accounts adds exceptions")
        << u"accounts"_s << u"delete from ZoneException where CustomerID = 'NOBODY'"_s << QString();
    QTest::newRow("accounts may not edit today's jobs")
        << u"accounts"_s << u"update DispatchesToday set Notes = 'x' where JobRef = -1"_s
        << refused(u"update rows of"_s, u"DispatchesToday"_s);
    QTest::newRow("accounts may not insert drivers")
        << u"accounts"_s << u"insert into Driver (DriverID) values ('ZZ9')"_s
        << refused(u"insert rows into"_s, u"Driver"_s);
    QTest::newRow("harbour may not touch drivers")
        << u"harbour"_s << u"update Driver set Email = Email"_s
        << refused(u"update rows of"_s, u"Driver"_s);
    QTest::newRow("harbour may not write regulars")
        << u"harbour"_s << u"delete from DispatchesRegular where RegularID = -1"_s
        << refused(u"delete rows of"_s, u"DispatchesRegular"_s);
    QTest::newRow("Admin keeps every right")
        << u"Admin"_s << u"update Customer set Email = Email where CustomerID = 'NOBODY'"_s
        << QString();
    QTest::newRow("Admin writes the find definitions")
        << u"Admin"_s << u"delete from SysFindField where 1 = 0"_s << QString();
    // The same delete that Admin may run is refused to accounts.
    QTest::newRow("nobody else does") << u"accounts"_s << u"delete from SysFindField where 1 = 0"_s
                                      << refused(u"delete rows of"_s, u"SysFindField"_s);
}

void TestRights::statements()
{
    QFETCH(QString, user);
    QFETCH(QString, sql);
    QFETCH(QString, error);
    QCOMPARE(ServerErrorOf([&] { Client(user).Exec({sql}); }), error);
}

void TestRights::postedRows_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("error");

    QTest::newRow("calltaker may not update a customer")
        << u"calltaker"_s << u"Customer"_s << Msg::OpUpdate
        << u"You do not have the right to update rows of Customer."_s;
    QTest::newRow("calltaker may not delete a customer")
        << u"calltaker"_s << u"Customer"_s << Msg::OpDelete
        << u"You do not have the right to delete rows of Customer."_s;
    QTest::newRow("calltaker may not insert a driver")
        << u"calltaker"_s << u"Driver"_s << Msg::OpInsert
        << u"You do not have the right to insert rows into Driver."_s;
    QTest::newRow("accounts may update a customer")
        << u"accounts"_s << u"Customer"_s << Msg::OpUpdate << QString();
    QTest::newRow("dispatcher may insert a driver")
        << u"dispatcher"_s << u"Driver"_s << Msg::OpInsert << QString();
    QTest::newRow("dispatcher may delete a driver")
        << u"dispatcher"_s << u"Driver"_s << Msg::OpDelete << QString();
}

void TestRights::postedRows()
{
    QFETCH(QString, user);
    QFETCH(QString, table);
    QFETCH(QString, op);
    QFETCH(QString, error);
    // The key column is the table name plus ID, e.g. CustomerID or DriverID.
    const QString key = table + u"ID"_s;
    // Each driver operation uses its own id, "PR" plus the operation, so rows do not collide
    // across data rows. Customer rows always target ACME.
    const QString id = table == u"Driver"_s ? u"PR"_s + op : u"ACME"_s;
    // A delete needs a row to remove, so Admin inserts it first.
    if (op == Msg::OpDelete && table == u"Driver"_s)
        Client(u"Admin"_s).Exec({u"insert into Driver (DriverID) values ('%1')"_s.arg(id)});
    const TParamList keys = {Text(key, id)};
    // A delete posts no values. The others set the key and write the user's name into Email, which
    // marks the write when read back.
    const TParamList values =
        op == Msg::OpDelete ? TParamList{} : TParamList{Text(key, id), Text(u"Email"_s, user)};
    QCOMPARE(ServerErrorOf([&] {
                 // An insert sends no key values, since it names no existing row.
                 Client(user).Post(table, {key}, op, op == Msg::OpInsert ? TParamList{} : keys,
                                   values);
             }),
             error);
    const TResultSet row =
        Query(u"Admin"_s, u"select Email from %1 where %2 = '%3'"_s.arg(table, key, id));
    // Landed means gone after a delete, or Email equal to the user after an insert or update. It
    // must be true exactly when no error came back; e.g. calltaker's refused delete leaves ACME in
    // place.
    const bool written = op == Msg::OpDelete
                             ? row.Rows.isEmpty()
                             : !row.Rows.isEmpty() && row.Rows[0][0].AsString() == user;
    QCOMPARE(written, error.isEmpty());
}

// Rights are read at log-on: a right granted later applies from the next log-on.
void TestRights::rightsApplyFromTheNextLogOn()
{
    TProtocolClient& admin = Client(u"Admin"_s);
    // Parameters are positional, named "0", "1", "2": the user and the password twice.
    admin.CallMethod(u"SecurityDM.AddUser"_s,
                     {Text(u"0"_s, u"Newcomer"_s), Text(u"1"_s, u"pw"_s), Text(u"2"_s, u"pw"_s)});
    admin.CallMethod(u"SecurityDM.AddUserToGroup"_s,
                     {Text(u"0"_s, u"Newcomer"_s), Text(u"1"_s, u"CallTakers"_s)});
    auto before = FServer.Connect(u"Newcomer"_s, u"pw"_s);
    const QString sql = u"update Zones set Zones = Zones where Origin = -1"_s;
    QCOMPARE(ServerErrorOf([&] { before->Exec({sql}); }),
             u"You do not have the right to update rows of Zones."_s);
    // Rights change while the session "before" is still open.
    admin.CallMethod(u"SecurityDM.SaveSecurityPermissions"_s,
                     {Text(u"0"_s, u"Newcomer"_s), Text(u"1"_s, u"7"_s),
                      TParam{u"2"_s, TValue::Int(15), TParamDir::In}});
    // The open session keeps the rights it read at log-on, so it is still refused.
    QVERIFY(!ServerErrorOf([&] { before->Exec({sql}); }).isEmpty());
    auto after = FServer.Connect(u"Newcomer"_s, u"pw"_s);
    QCOMPARE(ServerErrorOf([&] { after->Exec({sql}); }), QString());
}

void TestRights::harbourReadsOnlyItsCustomers_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows"); // -1: any number, as long as every row is Harbour's

    QTest::newRow("all customers") << u"select * from Customer"_s << 4;
    QTest::newRow("bracketed, with an alias")
        << u"select c.CustomerID from [Customer] as c order by c.CustomerID"_s << 4;
    QTest::newRow("alias without AS") << u"select x.CustomerID from Customer x"_s << 4;
    // The count is aliased to CustomerID, but its one row holds a number, so the test slot checks
    // it by data tag instead of as ids.
    QTest::newRow("count") << u"select count(*) as CustomerID from Customer"_s << 1;
    QTest::newRow("joined with today's jobs")
        << u"select Customer.CustomerID, DispatchesToday.JobRef FROM (Customer LEFT JOIN "
           "DispatchesToday ON Customer.CustomerID = DispatchesToday.CustomerID)"_s
        << -1;
    QTest::newRow("jobs joined the other way")
        << u"select DispatchesOld.CustomerID from DispatchesOld inner join Customer on "
           "Customer.CustomerID = DispatchesOld.CustomerID"_s
        << -1;
    QTest::newRow("today's jobs") << u"select * from DispatchesToday"_s << -1;
    QTest::newRow("archived jobs") << u"select CustomerID, JobRef from DispatchesOld"_s << -1;
    QTest::newRow("invoices") << u"select * from InvoicesCustomer"_s << -1;
    QTest::newRow("union")
        << u"select CustomerID from Customer union select CustomerID from DispatchesOld "
           "union select CustomerID from InvoicesCustomer"_s
        << 4;
    QTest::newRow("subquery in the where clause")
        << u"select CustomerID from CustomerAddress where CustomerID in (select CustomerID "
           "from Customer)"_s
        << -1;
    QTest::newRow("derived table")
        << u"select t.CustomerID from (select CustomerID from Customer) as t"_s << 4;
    QTest::newRow("comma join")
        << u"select distinct c.CustomerID from Customer c, DispatchesOld j where "
           "c.CustomerID = j.CustomerID"_s
        << -1;
    // PostgreSQL limits the table itself, however a statement names it.
    if (FServer.OnPostgres())
        QTest::newRow("the table named by its schema")
            << u"select CustomerID from public.Customer"_s << 4;
}

void TestRights::harbourReadsOnlyItsCustomers()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    const TResultSet result = Query(u"harbour"_s, sql);
    // The count must equal the number of Harbour customers, 4.
    if (QTest::currentDataTag() == QByteArray("count")) {
        QCOMPARE(result.Rows.value(0).value(0).AsInteger(), 4);
        return;
    }
    // A non-empty result keeps the subset check below from passing on no rows.
    QVERIFY(!result.Rows.isEmpty());
    const QSet<QString> ids = CustomerIds(result);
    // QSet::contains with a set is true only when every id found is a Harbour customer; on failure
    // the ids are printed.
    QVERIFY2(HarbourCustomers.contains(ids),
             qPrintable(QStringList(ids.begin(), ids.end()).join(u',')));
    // -1 skips the row count and keeps only the subset check.
    if (rows >= 0)
        QCOMPARE(result.Rows.size(), rows);
    // The same statement from a user who sees all customers finds more.
    if (rows != 1)
        QVERIFY(!HarbourCustomers.contains(CustomerIds(Query(u"calltaker"_s, sql))));
}

void TestRights::harbourRefusedShapes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    // On SQLite a schema-qualified name is refused rather than limited. The PostgreSQL case is a
    // read in harbourReadsOnlyItsCustomers_data instead.
    if (!FServer.OnPostgres())
        QTest::newRow("the table named by its schema")
            << u"select CustomerID from main.Customer"_s << HarbourShape.arg(u"Customer"_s);
    // A write by statement is refused outright for a limited user, even with no customer named.
    QTest::newRow("a job written by a statement")
        << u"update DispatchesToday set Notes = 'x'"_s
        << u"You may see only the customers of your groups, so rows of DispatchesToday are "
           "changed through their screens, not by a statement."_s;
}

void TestRights::harbourRefusedShapes()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    QCOMPARE(ServerErrorOf([&] { Client(u"harbour"_s).Exec({sql}); }), error);
}

void TestRights::harbourPostsOnlyForItsCustomers()
{
    // The latest DateIn gives a date already present in DispatchesToday. Rows[0][0] needs the
    // table to hold at least one job.
    const TResultSet day = Query(u"Admin"_s, u"select max(DateIn) from DispatchesToday"_s);
    const auto post = [&](const QString& customer, int jobRef) {
        return ServerErrorOf([&] {
            Client(u"harbour"_s)
                .Post(u"DispatchesToday"_s, {u"DateIn"_s, u"JobRef"_s}, Msg::OpInsert, {},
                      {TParam{u"DateIn"_s, day.Rows[0][0], TParamDir::In},
                       TParam{u"JobRef"_s, TValue::Int(jobRef), TParamDir::In},
                       Text(u"CustomerID"_s, customer)});
        });
    };
    // A job for a Harbour customer is accepted. The same post for ACME is refused, and the count
    // below shows job 991 was not inserted.
    QCOMPARE(post(u"HARBOURC"_s, 990), QString());
    QCOMPARE(post(u"ACME"_s, 991), u"You may see only the customers of your groups; the customer "
                                   "'ACME' is not one of them."_s);
    QCOMPARE(Query(u"Admin"_s, u"select count(*) from DispatchesToday where JobRef = 991"_s)
                 .Rows[0][0]
                 .AsInteger(),
             0);
    // Nor may it change another customer's job by its key.
    const TResultSet acme = Query(
        u"Admin"_s, u"select DateIn, JobRef from DispatchesToday where CustomerID = 'ACME'"_s);
    QVERIFY(!acme.Rows.isEmpty());
    // The update names ACME's job only by its key and carries no CustomerID, yet it is refused
    // with the same message.
    const QString error = ServerErrorOf([&] {
        Client(u"harbour"_s)
            .Post(u"DispatchesToday"_s, {u"DateIn"_s, u"JobRef"_s}, Msg::OpUpdate,
                  {TParam{u"DateIn"_s, acme.Rows[0][0], TParamDir::In},
                   TParam{u"JobRef"_s, acme.Rows[0][1], TParamDir::In}},
                  {Text(u"Notes"_s, u"harbour was here"_s)});
    });
    QCOMPARE(error, u"You may see only the customers of your groups; the customer 'ACME' is "
                    "not one of them."_s);
}

void TestRights::harbourQuickSearchStaysLimited()
{
    // Both find types must return only Harbour customers; UserName is sent as a typed null.
    for (const QString& findType : {u"Customer"_s, u"JobCustomer"_s}) {
        const TResultSet found =
            Client(u"harbour"_s)
                .CallMethod(u"OdbcDM.QuickSearch"_s,
                            {Text(u"SearchText"_s, u"a"_s), Text(u"FindType"_s, findType),
                             TParam{u"UserName"_s, TValue::Null(TFieldType::Text), TParamDir::In}});
        QVERIFY(!found.Rows.isEmpty());
        QVERIFY(HarbourCustomers.contains(CustomerIds(found)));
    }
}

// The server's own work runs with its authority: harbour may not write SysSetting, but
// numbering a job for it does.
void TestRights::serverMethodsKeepTheirAuthority()
{
    // The second number must be greater than the first. That shows the call stored the counter for
    // harbour instead of being refused.
    const TResultSet first = Client(u"harbour"_s).CallMethod(u"OdbcDM.GetNextJobRef"_s);
    const TResultSet second = Client(u"harbour"_s).CallMethod(u"OdbcDM.GetNextJobRef"_s);
    QVERIFY(first.OutParams.value(0).Value.AsInteger() > 0);
    QVERIFY(second.OutParams.value(0).Value.AsInteger() >
            first.OutParams.value(0).Value.AsInteger());
}

void TestRights::codedMessagesNeedTheirRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error"); // empty: the server does the work

    QTest::newRow("calltaker may not archive")
        << u"calltaker"_s << 1004 << u"You do not have the right to archive jobs."_s;
    QTest::newRow("calltaker may not dispatch")
        << u"calltaker"_s << 1007 << u"You do not have the right to dispatch jobs."_s;
    QTest::newRow("harbour may not switch auto dispatch")
        << u"harbour"_s << 1009 << u"You do not have the right to switch automatic dispatching."_s;
    QTest::newRow("dispatcher may not invoice customers")
        << u"dispatcher"_s << 1001 << u"You do not have the right to generate customer invoices."_s;
    QTest::newRow("accounts may not dispatch")
        << u"accounts"_s << 1007 << u"You do not have the right to dispatch jobs."_s;
    QTest::newRow("dispatcher dispatches") << u"dispatcher"_s << 1007 << QString();
    QTest::newRow("Admin dispatches") << u"Admin"_s << 1007 << QString();
}

void TestRights::codedMessagesNeedTheirRights()
{
    QFETCH(QString, user);
    QFETCH(int, code);
    QFETCH(QString, error);
    // Each code is sent with an empty body. For dispatcher and Admin, 1007 does its real work on
    // the demo data.
    QCOMPARE(ServerErrorOf([&] { Client(user).RequestCoded(code, QString()); }), error);
}

// Two sessions change the same column of one customer: the second is refused and the first
// stays; a column nobody else changed is written.
void TestRights::lostUpdateOnOneCustomer()
{
    // The current Phone is read first so the old value sent is right whatever earlier slots did.
    const QString before = Query(u"Admin"_s, u"select Phone from Customer where CustomerID = "
                                             "'OBRIEN'"_s)
                               .Rows[0][0]
                               .AsString();
    const TParamList key = {Text(u"CustomerID"_s, u"OBRIEN"_s)};
    // The last argument carries the old values the server compares with what is stored.
    const auto update = [&](const QString& user, const QString& column, const QString& was,
                            const QString& now) {
        return ServerErrorOf([&] {
            Client(user).Post(u"Customer"_s, {u"CustomerID"_s}, Msg::OpUpdate, key,
                              {Text(column, now)}, {Text(column, was)});
        });
    };
    QCOMPARE(update(u"accounts"_s, u"Phone"_s, before, u"09 111 1111"_s), QString());
    // Admin still sends the Phone that accounts already replaced, so it is refused and accounts'
    // number stays.
    QCOMPARE(update(u"Admin"_s, u"Phone"_s, before, u"09 222 2222"_s), ChangedByOtherUser);
    QCOMPARE(Query(u"Admin"_s, u"select Phone from Customer where CustomerID = 'OBRIEN'"_s)
                 .Rows[0][0]
                 .AsString(),
             u"09 111 1111"_s);
    const QString email =
        Query(u"Admin"_s, u"select Email from Customer where CustomerID = 'OBRIEN'"_s)
            .Rows[0][0]
            .AsString();
    // Email was changed by nobody, so Admin's update of it is written.
    QCOMPARE(update(u"Admin"_s, u"Email"_s, email, u"office@example.com"_s), QString());
}

void TestRights::lostUpdateOnOneJob()
{
    // Needs ACME to have a job today, checked below, and uses its DateIn and JobRef as the key.
    const TResultSet job = Query(
        u"Admin"_s,
        u"select DateIn, JobRef, CustomerContact from DispatchesToday where CustomerID = 'ACME'"_s);
    QVERIFY(!job.Rows.isEmpty());
    const TParamList key = {TParam{u"DateIn"_s, job.Rows[0][0], TParamDir::In},
                            TParam{u"JobRef"_s, job.Rows[0][1], TParamDir::In}};
    const TValue was = job.Rows[0][2];
    const auto update = [&](const QString& user, const QString& now) {
        return ServerErrorOf([&] {
            Client(user).Post(u"DispatchesToday"_s, {u"DateIn"_s, u"JobRef"_s}, Msg::OpUpdate, key,
                              {Text(u"CustomerContact"_s, now)},
                              {TParam{u"CustomerContact"_s, was, TParamDir::In}});
        });
    };
    QCOMPARE(update(u"dispatcher"_s, u"Dispatcher's contact"_s), QString());
    // calltaker still carries the contact from before dispatcher's change, so it is refused.
    QCOMPARE(update(u"calltaker"_s, u"Call taker's contact"_s), ChangedByOtherUser);
    const TResultSet now =
        Query(u"Admin"_s, u"select CustomerContact from DispatchesToday where JobRef = %1"_s.arg(
                              job.Rows[0][1].AsInteger()));
    QCOMPARE(now.Rows[0][0].AsString(), u"Dispatcher's contact"_s);
}

// A Yes/No field holds -1 or, written by another program, 1: both read as True.
void TestRights::yesNoReadAsTrueMatchesAnyTrue()
{
    TProtocolClient& admin = Client(u"Admin"_s);
    // Writes 1 directly, as another program might, instead of -1.
    admin.Exec({u"update Customer set Active = 1 where CustomerID = 'O''NEILL'"_s});
    // The old value sent is true, and a stored 1 must match it, so the update to false is accepted
    // and stored as 0.
    QCOMPARE(ServerErrorOf([&] {
                 admin.Post(u"Customer"_s, {u"CustomerID"_s}, Msg::OpUpdate,
                            {Text(u"CustomerID"_s, u"O'NEILL"_s)},
                            {TParam{u"Active"_s, TValue::Bool(false), TParamDir::In}},
                            {TParam{u"Active"_s, TValue::Bool(true), TParamDir::In}});
             }),
             QString());
    QCOMPARE(Query(u"Admin"_s, u"select Active from Customer where CustomerID = 'O''NEILL'"_s)
                 .Rows[0][0]
                 .AsInteger(),
             0);
}

void TestRights::deleteOfAGoneRowIsReported()
{
    TProtocolClient& admin = Client(u"Admin"_s);
    // The row is inserted here so the first delete has something to remove.
    admin.Exec(
        {u"insert into CustomerReference (CustomerID, Reference) values ('ACME', 'GONE')"_s});
    const auto remove = [&](const QString& user) {
        return ServerErrorOf([&] {
            Client(user).Post(
                u"CustomerReference"_s, {u"CustomerID"_s, u"Reference"_s}, Msg::OpDelete,
                {Text(u"CustomerID"_s, u"ACME"_s), Text(u"Reference"_s, u"GONE"_s)}, {});
        });
    };
    QCOMPARE(remove(u"dispatcher"_s), QString());
    // The second delete of the same key finds no row and reports it rather than succeeding
    // silently.
    QVERIFY(remove(u"Admin"_s).contains(u"not found"_s));
}

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
