// The business module OdbcDM against a real kivo-server: quick search, job references,
// the zone matrix, the driver list and the report data dictionary.
#include "protocol/DateNumber.h"
#include "protocol/ProtocolError.h"
#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {
// The one password every fixture user is stored with and that Client and the many-jobs test log on
// with; it goes into the database only through PasswordHash::Make.
const QString UserPassword = u"user-secret"_s;
// The server's default bound on quick-search answers.
constexpr int QuickSearchLimit = 200;

// Today's date as a date number. Jobs are stored as Today() plus a day offset, and Keys and
// JoinedJobKeys subtract it again, so a job from three days ago reads back as "@-3".
double Today()
{
    return DateNumber::FromDate(QDate::currentDate());
}

// Binds the values to the statement's positional parameters from 1 upward, so values[0] fills the
// first "?", and then executes it.
void Exec(TDatabase& db, const QString& sql, const QList<TValue>& values = {})
{
    TStatement statement(db, sql);
    for (int i = 0; i < values.size(); ++i)
        statement.Bind(i + 1, values[i]);
    statement.Execute();
}

TValue Text(const QString& text)
{
    return TValue::Text(text);
}

// Stores the Active flag as -1 for active and 0 for inactive; ActiveCustomer searches leave out
// the 0 rows, as ACORN shows.
void AddCustomer(TDatabase& db, const QString& id, const QString& name, bool active)
{
    Exec(db, u"insert into Customer (CustomerID, CustomerName, Active) values (?, ?, ?)"_s,
         {Text(id), Text(name), TValue::Int(active ? -1 : 0)});
}

// Three inserts: the user with a hashed password, the group, and the link between them. The group
// insert ignores a conflict, so a group that already exists does not make the fixture fail.
void AddUser(TDatabase& db, const QString& user, const QString& group)
{
    Exec(db, u"insert into SysUserList (UserName, Password) values (?, ?)"_s,
         {Text(user), Text(PasswordHash::Make(UserPassword, 1000))});
    Exec(db, u"insert into SysGroupList (GroupName) values (?) on conflict do nothing"_s,
         {Text(group)});
    Exec(db, u"insert into sysusergroup (username, groupname) values (?, ?)"_s,
         {Text(user), Text(group)});
}

// A user whose group is linked to a customer sees that customer when limited to his groups;
// unlinked customers stay hidden from him in quick searches.
void LinkCustomer(TDatabase& db, const QString& customer, const QString& group)
{
    Exec(db, u"insert into CustomerUser (CustomerID, UserGroup) values (?, ?)"_s,
         {Text(customer), Text(group)});
}

// The table name is spliced into the SQL, so the same helper fills DispatchesToday and
// DispatchesOld. TimeIn is always 0.5, and the reference is narrowed to qint16 to match the Small
// column. For example, offset -3 with ref 7 for BACON reads back as "7@-3:BACON".
void AddJob(TDatabase& db, const QString& table, int jobRef, int dayOffset, const QString& customer)
{
    Exec(db,
         u"insert into %1 (CustomerID, DateIn, JobRef, TimeIn) values (?, ?, ?, 0.5)"_s.arg(table),
         {Text(customer), TValue::DateTime(Today() + dayOffset), TValue::Small(qint16(jobRef))});
}

// Regular jobs all belong to ACME; the next-reference tests only care about which RegularID values
// are taken.
void AddRegular(TDatabase& db, int regularId)
{
    Exec(db, u"insert into DispatchesRegular (RegularID, CustomerID) values (?, 'ACME')"_s,
         {TValue::Small(qint16(regularId))});
}

// The customers, users, jobs and reference tables most tests search.
void SearchFixture(TDatabase& db)
{
    // Every fixture insert, including the two hundred or more customers, commits together at the
    // end.
    TTransaction transaction(db);
    AddCustomer(db, u"AC"_s, u"Zeta Holdings"_s, true);
    AddCustomer(db, u"ACME"_s, u"Acme Couriers"_s, true);
    AddCustomer(db, u"ACORN"_s, u"Acorn Bakery"_s, false);
    AddCustomer(db, u"XY1"_s, u"Acropolis Cafe"_s, true);
    AddCustomer(db, u"BACON"_s, u"Bacon Ltd"_s, true);
    AddCustomer(db, u"PAC"_s, u"Pacific Traders"_s, true);
    AddCustomer(db, u"OBR"_s, u"O'Brien & Sons"_s, true);
    // 210 customers, LIM001 to LIM210, ten more than the search bound. Zero-padding to three
    // digits keeps them one per number and makes LIM001 the first when sorted.
    for (int i = 1; i <= QuickSearchLimit + 10; ++i)
        AddCustomer(db, u"LIM%1"_s.arg(i, 3, 10, QChar(u'0')), u"Limit %1"_s.arg(i), true);

    // harry is in Harbour, sally in South and vera in Viewers; only Viewers gets the permission
    // row below.
    AddUser(db, u"harry"_s, u"Harbour"_s);
    AddUser(db, u"sally"_s, u"South"_s);
    AddUser(db, u"vera"_s, u"Viewers"_s);
    // Read on "View All Customers".
    Exec(db, u"insert into SysPermission (Name, ItemID, Permission) values ('Viewers', 11, 1)"_s);
    // Harbour sees ACME and PAC, and South sees BACON. Viewers has no links, so vera's wider view
    // comes from the permission alone.
    LinkCustomer(db, u"ACME"_s, u"Harbour"_s);
    LinkCustomer(db, u"PAC"_s, u"Harbour"_s);
    LinkCustomer(db, u"BACON"_s, u"South"_s);

    // Reference 7 appears on three different days across both tables, so a search for "7" returns
    // three rows. ACME has a job today and one yesterday.
    AddJob(db, u"DispatchesToday"_s, 7, 0, u"ACME"_s);
    AddJob(db, u"DispatchesToday"_s, 8, 0, u"OBR"_s);
    AddJob(db, u"DispatchesOld"_s, 7, -1, u"PAC"_s);
    AddJob(db, u"DispatchesOld"_s, 7, -3, u"BACON"_s);
    AddJob(db, u"DispatchesOld"_s, 9, -1, u"ACME"_s);

    // Zone counts: (3,2) and (2,3) disagree; the row the zones screen edits wins.
    const QList<QList<int>> zones = {{1, 1, 1}, {2, 1, 2}, {1, 3, 3},
                                     {3, 3, 1}, {3, 2, 6}, {2, 3, 5}};
    for (const auto& zone : zones)
        Exec(db, u"insert into Zones (Origin, Destination, Zones) values (?, ?, ?)"_s,
             {TValue::Int(zone[0]), TValue::Int(zone[1]), TValue::Int(zone[2])});
    // Area Far names zone 4, which no Zones row has, so the matrix grows to four zones with zeros
    // in the new row and column. Area Near names zone 1, which already exists.
    Exec(db, u"insert into Area (Area, Zone) values ('Far', 4), ('Near', 1)"_s);

    // D3 is inactive and must not be listed. D4 has a null last name, which the driver list turns
    // into "Bob ".
    Exec(db, u"insert into Driver (DriverID, FirstName, LastName, Active) values"
             " ('D1', 'Zed', 'Adams', -1), ('D2', 'Amy', 'Brown', -1),"
             " ('D3', 'Ivan', 'Idle', 0), ('D4', 'Bob', null, -1)"_s);

    // Inserted in the reverse of the order the dictionary tests expect, so those tests also check
    // that the server sorts the rows.
    Exec(db, u"insert into rbtable (TableName, TableAlias) values"
             " ('DispatchesOld', 'Archived Jobs'), ('Customer', 'Customers')"_s);
    // No column list is given, so the nine values fill rbfield's columns in table order; that
    // order is the one GetFieldList returns.
    Exec(db, u"insert into rbfield values"
             " ('Customer', 'CustomerName', 'Name', 'dtString', 'F', 'T', 'T', 'T', 'F'),"
             " ('Customer', 'CustomerID', 'Customer Id', 'dtString', 'T', 'T', 'T', 'T', 'F')"_s);
    Exec(db, u"insert into rbjoin values"
             " ('Customer', 'DispatchesOld', 'INNER', 'CustomerID', 'CustomerID', '=')"_s);
    transaction.Commit();
}

// Customers whose ids and names share letters, each with a random number of jobs today and
// in the archive (equal dates with other times among them), jobs of an id without a
// customer row in two cases, jobs of a customer under his id in another case: enough rows
// that a search reaches the limit across customers.
void ManyJobsFixture(TDatabase& db)
{
    // The fixed seed gives the same customers and jobs on every run, so a mismatch in the
    // job-order test can be reproduced.
    TTransaction transaction(db);
    QRandomGenerator random(19);
    QStringList ids;
    for (int i = 0; i < 40; ++i) {
        // A letter cycling from A to G followed by the index: i=0 gives "KA0", i=1 "KB1", i=8
        // "KB8". Names alternate between "Alpha Kart" (i divisible by 3) and "Zulu Kart", with i%5
        // appended, so many names tie and the id ordering has to break the tie.
        const QString id = u"K%1%2"_s.arg(QChar(u'A' + i % 7)).arg(i);
        ids.append(id);
        AddCustomer(db, id, u"%1 Kart %2"_s.arg(i % 3 ? u"Zulu"_s : u"Alpha"_s).arg(i % 5), true);
    }
    // These three ids get jobs but no customer row of their own. KGONE and kgone differ only in
    // case, and kb1 is KB1 in lower case.
    ids << u"KGONE"_s << u"kgone"_s << u"kb1"_s;
    AddUser(db, u"kim"_s, u"Kims"_s);
    // kim's group is linked to KA0, KB1 and KGONE. Because the reference query compares ids
    // without case, the jobs of kb1 and kgone count as his too.
    for (const QString& id : {u"KA0"_s, u"KB1"_s, u"KGONE"_s})
        LinkCustomer(db, id, u"Kims"_s);
    // Counts up across every id, so no two of today's jobs share a JobRef.
    int todayRef = 0;
    QSet<std::pair<int, int>> archived;
    for (const QString& id : ids) {
        // Zero to three jobs today per id. TimeIn is 0, 0.125, 0.25 or 0.375, so jobs on the same
        // date can still differ in time, and some are equal.
        for (int n = random.bounded(4); n > 0; --n)
            Exec(db,
                 u"insert into DispatchesToday (CustomerID, DateIn, JobRef, TimeIn)"
                 " values (?, ?, ?, ?)"_s,
                 {Text(id), TValue::DateTime(Today()), TValue::Small(qint16(++todayRef)),
                  TValue::DateTime(random.bounded(4) / 8.0)});
        // Up to eleven attempts per id, each on one of the six days before today with a reference
        // from 1 to 300. A (day, ref) pair already used is skipped rather than redrawn, so no two
        // archived jobs share a date and reference.
        for (int n = random.bounded(12); n > 0; --n) {
            const int day = -1 - random.bounded(6);
            const int ref = 1 + random.bounded(300);
            if (archived.contains({day, ref}))
                continue;
            archived.insert({day, ref});
            Exec(db,
                 u"insert into DispatchesOld (CustomerID, DateIn, JobRef, TimeIn)"
                 " values (?, ?, ?, ?)"_s,
                 {Text(id), TValue::DateTime(Today() + day), TValue::Small(qint16(ref)),
                  TValue::DateTime(random.bounded(4) / 8.0)});
        }
    }
    transaction.Commit();
}

// The jobs of the customers matching the text, as one join over every job orders them: the
// definition the quick search keeps to.
QStringList JoinedJobKeys(const QString& databaseFile, const QString& text, const QString& user)
{
    // Opens the database file directly, bypassing the server, to compute the expected order
    // independently.
    TDatabase db;
    db.Open(databaseFile);
    // Backslash is escaped first. Otherwise the backslashes added before % and _ would be escaped
    // again. For example, "a_b" becomes "a\_b" and then matches only a literal underscore.
    QString escaped = text;
    for (const QChar c : {u'\\', u'%', u'_'})
        escaped.replace(c, u"\\"_s + c);
    // Rank 0 is an id equal to the text ignoring case, rank 1 is an id or name starting with it,
    // and rank 2 is everything else that passed the contains filter. With text "KB1", both KB1 and
    // kb1 get rank 0.
    const QString rank = u"case when j.CustomerID = :text collate nocase then 0"
                         " when j.CustomerID like :prefix escape '\\'"
                         " or c.CustomerName like :prefix escape '\\' then 1 else 2 end"_s;
    // Today's and archived jobs are unioned, then left-joined to Customer, so jobs of ids without
    // a customer row still match on their id. A null :user skips the group filter. The ordering
    // runs by rank, name, id, then newest date, time and reference, cut at the limit.
    TStatement statement(
        db,
        u"select j.JobRef, j.DateIn, j.CustomerID from (select JobRef, DateIn, TimeIn,"
        " CustomerID from DispatchesToday union all select JobRef, DateIn, TimeIn,"
        " CustomerID from DispatchesOld) as j left join Customer c"
        " on c.CustomerID = j.CustomerID where (j.CustomerID like :contains escape '\\'"
        " or c.CustomerName like :contains escape '\\')"
        " and (cast(:user as text) is null or j.CustomerID collate nocase in (select cu.CustomerID"
        " from CustomerUser cu inner join sysusergroup ug on cu.UserGroup = ug.groupname"
        " where ug.username = :user)) order by "_s +
            rank +
            u", c.CustomerName collate nocase, j.CustomerID collate nocase, j.DateIn desc,"
            " j.TimeIn desc, j.JobRef desc limit :limit"_s);
    statement.Bind(u"text"_s, Text(text));
    statement.Bind(u"prefix"_s, Text(escaped + u'%'));
    statement.Bind(u"contains"_s, Text(u'%' + escaped + u'%'));
    // An empty user name becomes a typed null, so "is null" holds and every job passes, as for
    // Admin.
    statement.Bind(u"user"_s, user.isEmpty() ? TValue::Null(TFieldType::Text) : Text(user));
    statement.Bind(u"limit"_s, TValue::Int(QuickSearchLimit));
    QStringList keys;
    // Prepending reverses the query's order so that the best match ends up last, the order the
    // server sends job rows in. Keys are built in the same "ref@day:id" form Keys uses.
    while (statement.Step())
        keys.prepend(u"%1@%2:%3"_s.arg(statement.Int(0))
                         .arg(qRound(statement.Float(1) - Today()))
                         .arg(statement.Text(2)));
    return keys;
}

// A row as a short key: a customer row is its id, a job row "JobRef@day:CustomerID" with
// the day counted from today.
QStringList Keys(const TResultSet& result)
{
    QStringList keys;
    for (int row = 0; row < result.Rows.size(); ++row) {
        const QString id = result.Value(row, u"CustomerID"_s).AsString();
        // Anything that is not a job row is keyed by its customer id alone.
        if (result.Value(row, u"SearchType"_s).AsString() != u"Job"_s) {
            keys.append(id);
            continue;
        }
        // DateIn minus today is a whole number of days in theory; qRound removes floating-point
        // error before it is printed.
        const auto day = qRound(result.Value(row, u"DateIn"_s).AsFloat() - Today());
        keys.append(u"%1@%2:%3"_s.arg(result.Value(row, u"JobRef"_s).AsInteger()).arg(day).arg(id));
    }
    return keys;
}

QStringList ColumnNames(const TResultSet& result)
{
    QStringList names;
    for (const auto& column : result.Columns)
        names.append(column.Name);
    return names;
}

// Every value of one row as text; callers join them with "|" to compare whole rows at once.
QStringList RowTexts(const TResultSet& result, int row)
{
    QStringList texts;
    for (const auto& value : result.Rows[row])
        texts.append(value.AsString());
    return texts;
}

// Sends JobRef as a Result parameter holding a null Int and reads the number from the returned
// out-parameters. If none comes back it throws a Protocol-kind error, so the test fails instead of
// reading a null.
int NextJobRef(TProtocolClient& client)
{
    const TResultSet result =
        client.CallMethod(u"OdbcDM.GetNextJobRef"_s,
                          {TParam{u"JobRef"_s, TValue::Null(TFieldType::Int), TParamDir::Result}});
    const TParam* jobRef = FindParam(result.OutParams, u"JobRef"_s);
    if (!jobRef)
        throw TProtocolError(TProtocolError::TKind::Protocol, u"no JobRef came back"_s);
    return static_cast<int>(jobRef->Value.AsInteger());
}
} // namespace

// Three servers are started once and shared by all tests: the search fixture, an empty database,
// and the many-jobs fixture. FClients caches one connection per user name, always to FServer.
class TOdbcModuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void quickSearch_data();
    void quickSearch();
    void quickSearchColumns_data();
    void quickSearchColumns();
    void quickSearchIsBounded();
    void quickSearchUnknownFindType();
    void quickSearchJobsKeepTheJoinsOrder_data();
    void quickSearchJobsKeepTheJoinsOrder();

    void nextJobRef_data();
    void nextJobRef();
    void nextJobRefNeverRepeats();
    void nextJobRefAllTaken();

    void zones_data();
    void zones();
    void zoneMatrixShape();
    void driverDetails();
    void dictionary_data();
    void dictionary();
    void emptyDatabase_data();
    void emptyDatabase();

private:
    TProtocolClient& Client(const QString& user);
    TResultSet Search(const QString& user, const QString& findType, const QString& text,
                      const QString& userName);

    TTestServer FServer;
    TTestServer FEmptyServer;
    TTestServer FManyJobsServer;
    std::map<QString, std::unique_ptr<TProtocolClient>> FClients;
};

// Each server is given its fixture through Prepare before Start; a failed start prints the server
// log in the failure message.
void TOdbcModuleTest::initTestCase()
{
    FServer.Prepare(SearchFixture);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FEmptyServer.Prepare({});
    QVERIFY2(FEmptyServer.Start(), qPrintable(FEmptyServer.Log()));
    FManyJobsServer.Prepare(ManyJobsFixture);
    QVERIFY2(FManyJobsServer.Start(), qPrintable(FManyJobsServer.Log()));
}

TProtocolClient& TOdbcModuleTest::Client(const QString& user)
{
    // operator[] inserts an empty pointer for a new user, which is then filled by connecting.
    // "Admin" uses the admin log-on, and any other name logs on with UserPassword.
    auto& client = FClients[user];
    if (!client)
        client = user == u"Admin"_s ? FServer.ConnectAdmin() : FServer.Connect(user, UserPassword);
    return *client;
}

// A null userName is sent as a Null Text parameter, while an empty one is sent as the text "". The
// data rows test both cases separately.
TResultSet TOdbcModuleTest::Search(const QString& user, const QString& findType,
                                   const QString& text, const QString& userName)
{
    return Client(user).CallMethod(
        u"OdbcDM.QuickSearch"_s,
        {TParam{u"SearchText"_s, Text(text)}, TParam{u"FindType"_s, Text(findType)},
         TParam{u"UserName"_s,
                userName.isNull() ? TValue::Null(TFieldType::Text) : Text(userName)}});
}

void TOdbcModuleTest::quickSearch_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("findType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QString admin = u"Admin"_s;
    const QString none; // a Null UserName
    // Text "ac" traced: AC matches its id exactly (rank 0) although its name is Zeta. ACME, ACORN
    // and XY1 ("Acropolis") start with it and sort by name. BACON and PAC only contain it and also
    // sort by name.
    const QStringList allAc = {u"AC"_s, u"ACME"_s, u"ACORN"_s, u"XY1"_s, u"BACON"_s, u"PAC"_s};
    QTest::newRow("customers: exact id, then prefix, then contains")
        << admin << none << u"Customer"_s << u"ac"_s << allAc;
    QTest::newRow("customers: case does not matter")
        << admin << none << u"Customer"_s << u"AC"_s << allAc;
    QTest::newRow("active customers leave out the inactive")
        << admin << none << u"ActiveCustomer"_s << u"ac"_s
        << QStringList{u"AC"_s, u"ACME"_s, u"XY1"_s, u"BACON"_s, u"PAC"_s};
    QTest::newRow("one customer by name")
        << admin << none << u"Customer"_s << u"Pacific"_s << QStringList{u"PAC"_s};
    QTest::newRow("apostrophe in the text")
        << admin << none << u"Customer"_s << u"o'brien"_s << QStringList{u"OBR"_s};
    QTest::newRow("apostrophe, whole name")
        << admin << none << u"ActiveCustomer"_s << u"O'Brien & Sons"_s << QStringList{u"OBR"_s};
    QTest::newRow("nothing found") << admin << none << u"Customer"_s << u"zzz"_s << QStringList{};
    // If % or _ acted as a wildcard, "%" would match every customer and "A_" would match AC.
    QTest::newRow("% is not a wildcard")
        << admin << none << u"Customer"_s << u"%"_s << QStringList{};
    QTest::newRow("_ is not a wildcard")
        << admin << none << u"Customer"_s << u"A_"_s << QStringList{};
    QTest::newRow("empty UserName: every customer")
        << admin << u""_s << u"Customer"_s << u"ac"_s << allAc;
    // Admin naming harry narrows the result to harry's groups, so ACME and PAC remain.
    QTest::newRow("admin may name a user")
        << admin << u"harry"_s << u"Customer"_s << u"ac"_s << QStringList{u"ACME"_s, u"PAC"_s};
    QTest::newRow("user limited to his groups")
        << u"harry"_s << u"harry"_s << u"Customer"_s << u"ac"_s << QStringList{u"ACME"_s, u"PAC"_s};
    QTest::newRow("user name in another case")
        << u"harry"_s << u"HARRY"_s << u"Customer"_s << u"ac"_s << QStringList{u"ACME"_s, u"PAC"_s};
    // A limited user stays inside his own groups whatever name he passes.
    QTest::newRow("naming another user does not widen the view")
        << u"harry"_s << u"sally"_s << u"Customer"_s << u"ac"_s << QStringList{u"ACME"_s, u"PAC"_s};
    QTest::newRow("other group") << u"sally"_s << u"sally"_s << u"ActiveCustomer"_s << u"ac"_s
                                 << QStringList{u"BACON"_s};
    QTest::newRow("user who sees all customers, without UserName")
        << u"vera"_s << none << u"Customer"_s << u"ac"_s << allAc;
    QTest::newRow("limited user without UserName: still his groups")
        << u"harry"_s << none << u"Customer"_s << u"ac"_s << QStringList{u"ACME"_s, u"PAC"_s};
    // Order traced: ACME ranks 1 (prefix) and PAC ranks 2 (contains). Job rows arrive best match
    // last, so PAC's job comes first, then ACME's older job 9 and its newest job 7.
    QTest::newRow("limited user with an empty UserName: still his groups")
        << u"harry"_s << u""_s << u"JobCustomer"_s << u"ac"_s
        << QStringList{u"7@-1:PAC"_s, u"9@-1:ACME"_s, u"7@0:ACME"_s};

    // Job rows come best match last: the client lists them from the last received.
    QTest::newRow("jobs by number, newest last")
        << admin << none << u"JobRef"_s << u"7"_s
        << QStringList{u"7@-3:BACON"_s, u"7@-1:PAC"_s, u"7@0:ACME"_s};
    QTest::newRow("one job by number")
        << admin << none << u"JobRef"_s << u"8"_s << QStringList{u"8@0:OBR"_s};
    QTest::newRow("no job with that number")
        << admin << none << u"JobRef"_s << u"99"_s << QStringList{};
    // A reference that is not a number gives no rows rather than a server error.
    QTest::newRow("job number that is no number")
        << admin << none << u"JobRef"_s << u"seven"_s << QStringList{};
    QTest::newRow("jobs by number, limited user")
        << u"harry"_s << u"harry"_s << u"JobRef"_s << u"7"_s
        << QStringList{u"7@-1:PAC"_s, u"7@0:ACME"_s};
    QTest::newRow("jobs of a customer id") << admin << none << u"JobCustomer"_s << u"acme"_s
                                           << QStringList{u"9@-1:ACME"_s, u"7@0:ACME"_s};
    // Server order is ACME by prefix, then BACON and PAC by name among the contains matches.
    // Reversed, that gives PAC, BACON, then ACME's yesterday and today.
    QTest::newRow("jobs: exact, prefix, contains")
        << admin << none << u"JobCustomer"_s << u"ac"_s
        << QStringList{u"7@-1:PAC"_s, u"7@-3:BACON"_s, u"9@-1:ACME"_s, u"7@0:ACME"_s};
    QTest::newRow("jobs of a name with an apostrophe")
        << admin << none << u"JobCustomer"_s << u"o'brien"_s << QStringList{u"8@0:OBR"_s};
    QTest::newRow("jobs, limited user")
        << u"sally"_s << u"sally"_s << u"JobCustomer"_s << u"ac"_s << QStringList{u"7@-3:BACON"_s};
    QTest::newRow("jobs, no match")
        << admin << none << u"JobCustomer"_s << u"zzz"_s << QStringList{};
}

void TOdbcModuleTest::quickSearch()
{
    QFETCH(QString, user);
    QFETCH(QString, userName);
    QFETCH(QString, findType);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    // Besides the keys, every row must carry SearchType "Job" for the Job find types and
    // "Customer" for the others.
    const TResultSet result = Search(user, findType, text, userName);
    QCOMPARE(Keys(result), expected);
    const QString searchType = findType.startsWith(u"Job"_s) ? u"Job"_s : u"Customer"_s;
    for (int row = 0; row < result.Rows.size(); ++row)
        QCOMPARE(result.Value(row, u"SearchType"_s).AsString(), searchType);
}

void TOdbcModuleTest::quickSearchColumns_data()
{
    QTest::addColumn<QString>("findType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("columns");

    const QStringList job = {u"JobRef"_s, u"DateIn"_s, u"CustomerID"_s, u"CustomerName"_s,
                             u"SearchType"_s};
    const QStringList customer = {u"CustomerID"_s, u"CustomerName"_s, u"SearchType"_s};
    QTest::newRow("JobRef") << u"JobRef"_s << u"7"_s << job;
    QTest::newRow("JobRef without rows") << u"JobRef"_s << u"x"_s << job;
    QTest::newRow("JobCustomer") << u"JobCustomer"_s << u"acme"_s << job;
    QTest::newRow("ActiveCustomer") << u"ActiveCustomer"_s << u"acme"_s << customer;
    QTest::newRow("Customer without rows") << u"Customer"_s << u"zzz"_s << customer;
}

void TOdbcModuleTest::quickSearchColumns()
{
    QFETCH(QString, findType);
    QFETCH(QString, text);
    QFETCH(QStringList, columns);

    // The empty braces give a null QString, so UserName is sent as Null.
    const TResultSet result = Search(u"Admin"_s, findType, text, {});
    QCOMPARE(ColumnNames(result), columns);
    // Job columns keep their types, Small and DateTime, even in the cases that return no rows.
    if (columns.first() == u"JobRef"_s) {
        QCOMPARE(result.Columns[0].Type, TFieldType::Small);
        QCOMPARE(result.Columns[1].Type, TFieldType::DateTime);
    }
    for (const auto& row : result.Rows)
        QCOMPARE(row.size(), columns.size());
}

void TOdbcModuleTest::quickSearchIsBounded()
{
    // All 210 LIM customers match by prefix, and only the bound comes back. Names sort as text, so
    // "Limit 1" comes first and "Limit 10" comes before "Limit 2"; LIM001 heads the list.
    const TResultSet result = Search(u"Admin"_s, u"Customer"_s, u"lim"_s, {});
    QCOMPARE(result.Rows.size(), QuickSearchLimit);
    QCOMPARE(result.Value(0, u"CustomerID"_s).AsString(), u"LIM001"_s);
}

void TOdbcModuleTest::quickSearchUnknownFindType()
{
    // An unsupported FindType must come back as a Server-kind error that names it.
    try {
        Search(u"Admin"_s, u"Driver"_s, u"ac"_s, {});
        QFAIL("an unknown FindType was accepted");
    } catch (const TProtocolError& error) {
        QCOMPARE(error.Kind(), TProtocolError::TKind::Server);
        QVERIFY2(error.Message().contains(u"Driver"_s), qPrintable(error.Message()));
    }
}

void TOdbcModuleTest::quickSearchJobsKeepTheJoinsOrder_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("text");

    const QString admin = u"Admin"_s;
    // "k" matches every id, so far more jobs than the bound qualify and the cut falls across
    // customers.
    QTest::newRow("past the limit") << admin << u"k"_s;
    QTest::newRow("ids and names") << admin << u"ka"_s;
    QTest::newRow("exact id first") << admin << u"KB1"_s;
    QTest::newRow("names only") << admin << u"alpha"_s;
    QTest::newRow("id without a customer, in two cases") << admin << u"gone"_s;
    QTest::newRow("wildcards are text") << admin << u"_"_s;
    QTest::newRow("nothing") << admin << u"zz9"_s;
    QTest::newRow("limited user") << u"kim"_s << u"k"_s;
}

void TOdbcModuleTest::quickSearchJobsKeepTheJoinsOrder()
{
    QFETCH(QString, user);
    QFETCH(QString, text);

    // Each data row opens its own connection to the many-jobs server; the FClients cache serves
    // only FServer.
    auto client = user == u"Admin"_s ? FManyJobsServer.ConnectAdmin()
                                     : FManyJobsServer.Connect(user, UserPassword);
    const TResultSet result = client->CallMethod(
        u"OdbcDM.QuickSearch"_s,
        {TParam{u"SearchText"_s, Text(text)}, TParam{u"FindType"_s, Text(u"JobCustomer"_s)},
         TParam{u"UserName"_s, TValue::Null(TFieldType::Text)}});
    // Admin passes a null user, so the reference query applies no group filter.
    const QStringList expected =
        JoinedJobKeys(FManyJobsServer.DatabaseFile(), text, user == u"Admin"_s ? QString() : user);
    QCOMPARE(Keys(result), expected);
    // Only this combination is known to exceed the bound, so only here is the row count checked.
    if (text == u"k"_s && user == u"Admin"_s)
        QCOMPARE(result.Rows.size(), QuickSearchLimit);
}

// last is the stored LastJobRef (0 means none is stored). The lists are references taken today, by
// regular jobs, archived today, and archived on earlier days.
void TOdbcModuleTest::nextJobRef_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("today");
    QTest::addColumn<QList<int>>("regular");
    QTest::addColumn<QList<int>>("archivedToday");
    QTest::addColumn<QList<int>>("archivedBefore");
    QTest::addColumn<int>("expected");

    using L = QList<int>;
    QTest::newRow("new database") << 0 << L{} << L{} << L{} << L{} << 1;
    QTest::newRow("skips live jobs") << 0 << L{1, 2} << L{} << L{} << L{} << 3;
    QTest::newRow("skips regular jobs") << 0 << L{} << L{1, 2, 3} << L{} << L{} << 4;
    QTest::newRow("skips today's archived jobs") << 0 << L{} << L{} << L{1} << L{} << 2;
    QTest::newRow("earlier archived jobs do not count") << 0 << L{} << L{} << L{} << L{1} << 1;
    QTest::newRow("goes up from the last one") << 10 << L{} << L{} << L{} << L{} << 11;
    // Traced: after 10, the numbers 11, 12 and 13 are taken today, regularly and archived today.
    // 14 is archived only yesterday, which does not block it, so 14 is handed out.
    QTest::newRow("skips every kind in a row") << 10 << L{11} << L{12} << L{13} << L{14} << 14;
    QTest::newRow("wraps at 32767") << 32767 << L{} << L{} << L{} << L{} << 1;
    // Traced: 32767 is the largest qint16. After 32766 comes 32767, which is live, so the count
    // wraps to 1; 1, 2 and 3 are taken, which leaves 4.
    QTest::newRow("wraps to the lowest free") << 32766 << L{32767, 1} << L{2} << L{3} << L{} << 4;
}

void TOdbcModuleTest::nextJobRef()
{
    QFETCH(int, last);
    QFETCH(QList<int>, today);
    QFETCH(QList<int>, regular);
    QFETCH(QList<int>, archivedToday);
    QFETCH(QList<int>, archivedBefore);
    QFETCH(int, expected);

    TTestServer server;
    server.Prepare([&](TDatabase& db) {
        AddCustomer(db, u"ACME"_s, u"Acme Couriers"_s, true);
        for (int ref : today)
            AddJob(db, u"DispatchesToday"_s, ref, 0, u"ACME"_s);
        for (int ref : regular)
            AddRegular(db, ref);
        for (int ref : archivedToday)
            AddJob(db, u"DispatchesOld"_s, ref, 0, u"ACME"_s);
        for (int ref : archivedBefore)
            AddJob(db, u"DispatchesOld"_s, ref, -1, u"ACME"_s);
        // The setting row is written only for last > 0, so rows with 0 test a database without it.
        if (last > 0)
            Exec(db, u"insert into SysSetting (Name, Value) values ('LastJobRef', ?)"_s,
                 {Text(QString::number(last))});
    });
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto client = server.ConnectAdmin();
    QCOMPARE(NextJobRef(*client), expected);
}

// Two connections ask alternately, forty times in total, and no number may be handed out twice
// across them.
void TOdbcModuleTest::nextJobRefNeverRepeats()
{
    TTestServer server;
    server.Prepare({});
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto first = server.ConnectAdmin();
    auto second = server.ConnectAdmin();
    QSet<int> seen;
    for (int i = 0; i < 20; ++i) {
        for (auto* client : {first.get(), second.get()}) {
            const int jobRef = NextJobRef(*client);
            QVERIFY2(!seen.contains(jobRef), qPrintable(u"%1 handed out twice"_s.arg(jobRef)));
            seen.insert(jobRef);
        }
    }
    // The last number survives a restart of the server.
    server.Stop();
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto third = server.ConnectAdmin();
    // Forty numbers came from an empty database before the restart; 41 shows the count resumed
    // from what was stored.
    QCOMPARE(NextJobRef(*third), 41);
}

void TOdbcModuleTest::nextJobRefAllTaken()
{
    TTestServer server;
    server.Prepare([](TDatabase& db) {
        TTransaction transaction(db);
        // Every reference from 1 to 32767 is taken by a regular job, inserted in one transaction.
        for (int ref = 1; ref <= 32767; ++ref)
            AddRegular(db, ref);
        transaction.Commit();
    });
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto client = server.ConnectAdmin();
    try {
        NextJobRef(*client);
        QFAIL("a job reference was handed out although none is free");
    } catch (const TProtocolError& error) {
        QCOMPARE(error.Kind(), TProtocolError::TKind::Server);
        QVERIFY2(error.Message().contains(u"No job reference is free"_s),
                 qPrintable(error.Message()));
    }
}

// Expectations follow the fixture rows. (1,2) is read from the stored (2,1)=2. (3,1) is read from
// (1,3)=3. Both (3,2)=6 and (2,3)=5 exist, and 6 wins both ways. (2,2) has no row and gives 0.
void TOdbcModuleTest::zones_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("expected");

    QTest::newRow("same zone") << 1 << 1 << 1;
    QTest::newRow("stored as asked") << 2 << 1 << 2;
    QTest::newRow("stored the other way") << 1 << 2 << 2;
    QTest::newRow("stored above the diagonal") << 1 << 3 << 3;
    QTest::newRow("read back the other way") << 3 << 1 << 3;
    QTest::newRow("both ways stored: origin >= destination wins") << 2 << 3 << 6;
    QTest::newRow("both ways stored, asked the other way") << 3 << 2 << 6;
    QTest::newRow("missing pair") << 2 << 2 << 0;
    QTest::newRow("zone known only from an area") << 4 << 1 << 0;
}

void TOdbcModuleTest::zones()
{
    QFETCH(int, origin);
    QFETCH(int, destination);
    QFETCH(int, expected);

    // Row origin-1 holds that origin, and its column "Z" plus the destination holds the count.
    const TResultSet result = Client(u"Admin"_s).CallMethod(u"OdbcDM.GetZones"_s);
    QCOMPARE(result.Value(origin - 1, u"Origin"_s).AsInteger(), origin);
    QCOMPARE(result.Value(origin - 1, u"Z%1"_s.arg(destination)).AsInteger(), expected);
}

void TOdbcModuleTest::zoneMatrixShape()
{
    const TResultSet result = Client(u"Admin"_s).CallMethod(u"OdbcDM.GetZones"_s);
    // Zone 4 is known from the areas only: four rows and four zone columns.
    QCOMPARE(ColumnNames(result), (QStringList{u"Origin"_s, u"Z1"_s, u"Z2"_s, u"Z3"_s, u"Z4"_s}));
    for (const auto& column : result.Columns)
        QCOMPARE(column.Type, TFieldType::Int);
    QCOMPARE(result.Rows.size(), 4);
    // Every pair must read the same both ways, including where the fixture disagrees or stores
    // only one direction.
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b)
            QCOMPARE(result.Rows[a - 1][b].AsInteger(), result.Rows[b - 1][a].AsInteger());
}

void TOdbcModuleTest::driverDetails()
{
    // Both columns are text, with widths 10 and 80.
    const TResultSet result = Client(u"Admin"_s).CallMethod(u"OdbcDM.GetDriverDetails"_s);
    QCOMPARE(ColumnNames(result), (QStringList{u"DriverID"_s, u"DriverName"_s}));
    QCOMPARE(result.Columns[0].Type, TFieldType::Text);
    QCOMPARE(result.Columns[0].Width, 10);
    QCOMPARE(result.Columns[1].Type, TFieldType::Text);
    QCOMPARE(result.Columns[1].Width, 80);
    QStringList rows;
    for (int row = 0; row < result.Rows.size(); ++row)
        rows.append(RowTexts(result, row).join(u'|'));
    // Active drivers only, by name; a missing last name leaves the joining space.
    QCOMPARE(rows, (QStringList{u"D2|Amy Brown"_s, u"D4|Bob "_s, u"D1|Zed Adams"_s}));
}

void TOdbcModuleTest::dictionary_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("rows");

    // Expected sorted by table name, then field name: the reverse of the fixture's insertion
    // order.
    QTest::newRow("tables") << u"OdbcDM.GetTableList"_s
                            << QStringList{u"Customer|Customers"_s,
                                           u"DispatchesOld|Archived Jobs"_s};
    QTest::newRow("fields") << u"OdbcDM.GetFieldList"_s
                            << QStringList{u"Customer|CustomerID|Customer Id|dtString|T|T|T|T|F"_s,
                                           u"Customer|CustomerName|Name|dtString|F|T|T|T|F"_s};
    QTest::newRow("joins") << u"OdbcDM.GetJoinList"_s
                           << QStringList{
                                  u"Customer|DispatchesOld|INNER|CustomerID|CustomerID|="_s};
}

void TOdbcModuleTest::dictionary()
{
    QFETCH(QString, method);
    QFETCH(QStringList, rows);

    const TResultSet result = Client(u"Admin"_s).CallMethod(method);
    QStringList texts;
    for (int row = 0; row < result.Rows.size(); ++row)
        texts.append(RowTexts(result, row).join(u'|'));
    QCOMPARE(texts, rows);
}

void TOdbcModuleTest::emptyDatabase_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("columns");

    // With no zones and no areas, the matrix has only its Origin column.
    QTest::newRow("GetZones") << u"OdbcDM.GetZones"_s << QStringList{u"Origin"_s};
    QTest::newRow("GetDriverDetails")
        << u"OdbcDM.GetDriverDetails"_s << QStringList{u"DriverID"_s, u"DriverName"_s};
    QTest::newRow("GetTableList") << u"OdbcDM.GetTableList"_s
                                  << QStringList{u"TableName"_s, u"TableAlias"_s};
    QTest::newRow("GetFieldList") << u"OdbcDM.GetFieldList"_s
                                  << QStringList{u"TableName"_s,  u"FieldName"_s, u"FieldAlias"_s,
                                                 u"DataType"_s,   u"Mandatory"_s, u"Searchable"_s,
                                                 u"Selectable"_s, u"Sortable"_s,  u"AutoSearch"_s};
    QTest::newRow("GetJoinList") << u"OdbcDM.GetJoinList"_s
                                 << QStringList{u"TableName1"_s,  u"TableName2"_s,  u"JoinType"_s,
                                                u"FieldNames1"_s, u"FieldNames2"_s, u"Operators"_s};
}

void TOdbcModuleTest::emptyDatabase()
{
    QFETCH(QString, method);
    QFETCH(QStringList, columns);

    // A fresh admin connection per row; the empty server must still return the full column set
    // with zero rows.
    auto client = FEmptyServer.ConnectAdmin();
    const TResultSet result = client->CallMethod(method);
    QCOMPARE(ColumnNames(result), columns);
    QCOMPARE(result.Rows.size(), 0);
}

QTEST_GUILESS_MAIN(TOdbcModuleTest)
#include "tst_odbc.moc"
