// Two kivo-servers on one PostgreSQL database, each with a desk of its own: what a call taker
// books through one, a dispatcher sees on the board refreshed through the other, and what the
// dispatcher does there the call taker's side sees in turn.
#include "client/data/MainData.h"
#include "client/jobs/Job.h"
#include "protocol/DateNumber.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"
#include "tests/fixtures/TestStores.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

bool LogOn(TDBConnection& connection, const TTestServer& server, const QString& user)
{
    connection.SetHost(u"127.0.0.1"_s);
    connection.SetPort(server.Port());
    connection.SetUserName(user);
    connection.SetPassword(server.Options().DemoPassword);
    QSignalSpy login(&connection, &TDBConnection::LoginResult);
    connection.Activate();
    return login.wait(30000) && login.constFirst().constFirst().toBool();
}

TValue First(TMainData& data, const QString& sql)
{
    TDBQuery& query = data.tbGeneric;
    query.Close();
    query.SetSql({sql});
    query.Open();
    return query.IsEmpty() ? TValue() : query.Field(0).Value();
}

// The row of the job on one of the board's lists, or -1.
int RowOf(TDBQuery& list, qint64 jobRef)
{
    list.Close();
    list.Open();
    const int column = list.FieldIndex(u"JobRef"_s);
    for (int row = 0; row < list.RecordCount(); ++row)
        if (list.Row(row).value(column).AsInteger() == jobRef)
            return row;
    return -1;
}

} // namespace

class TTwoServersTest : public QObject {
    Q_OBJECT

private slots:
    void bookedThroughOneShowsOnTheOthersBoard();
};

void TTwoServersTest::bookedThroughOneShowsOnTheOthersBoard()
{
    TScratchStore store(u"postgres"_s);
    KIVO_NEED_CLUSTER(store.Address());
    TTestServer::TOptions options;
    options.Database = store.Address();
    TTestServer second(options);
    options.Demo = true;
    TTestServer first(options);
    QVERIFY2(first.Start(), qPrintable(first.Log()));
    QVERIFY2(second.Start(), qPrintable(second.Log()));

    TScriptedPrompts prompts;
    TMainData desk(prompts);
    TMainData board(prompts);
    QVERIFY(LogOn(desk.DBConnection, first, u"calltaker"_s));
    QVERIFY(LogOn(board.DBConnection, second, u"dispatcher"_s));

    // The call logging screen's record, without a screen.
    TJob job(TRecordContext{prompts, [] { return u"calltaker"_s; }}, desk);
    job.SetConnection(&desk.DBConnection);
    job.NewRecord();
    QVERIFY(job.JobRef > 0);
    const QString customer =
        First(desk, u"select min(CustomerID) from Customer where StreetArea is not null"_s)
            .AsString();
    QVERIFY(job.Customer->LoadById(customer));
    job.DateIn = DateNumber::FromDate(QDate::currentDate());
    job.TimeIn = DateNumber::FromTime(QTime::currentTime());
    job.Orientation = TJobOrientation::From;
    job.OriginAddress = job.Customer->StreetAddress1;
    job.OriginArea = job.Customer->StreetArea;
    job.DestinationAddress = u"1 Other Server St"_s;
    job.DestinationArea = First(desk, u"select max(Area) from Area"_s).AsString();
    job.CustomerContact = u"Pat"_s;
    job.CustomerRef = u"TWO"_s;
    QVERIFY(job.CalculateZones() > 0);
    job.TimeFrameID = job.ZoneTimeFrame();
    job.CalculateCharge();
    QVERIFY(job.Save());

    // The other server's board has it pending, with the customer's name.
    const int pending = RowOf(board.tbDispatchPending, job.JobRef);
    QVERIFY(pending >= 0);
    QCOMPARE(board.tbDispatchPending.Row(pending)
                 .value(board.tbDispatchPending.FieldIndex(u"CustomerName"_s))
                 .AsString(),
             job.Customer->CustomerName);

    // A driver given to it there takes it off the pending list on the booking side.
    const QString driver =
        First(board, u"select min(DriverID) from Driver where Active <> 0"_s).AsString();
    QVERIFY(!driver.isEmpty());
    board.tbGeneric.Close();
    board.tbGeneric.SetSql({u"update DispatchesToday set DriverID = :DriverID, Status = 1"_s,
                            u"where JobRef = :JobRef"_s});
    board.tbGeneric.ParamByName(u"DriverID"_s).SetAsString(driver);
    board.tbGeneric.ParamByName(u"JobRef"_s).SetAsInteger(static_cast<qint32>(job.JobRef));
    board.tbGeneric.ExecSql();
    QCOMPARE(RowOf(desk.tbDispatchPending, job.JobRef), -1);
    QCOMPARE(
        First(desk, u"select DriverID from DispatchesToday where JobRef = %1"_s.arg(job.JobRef))
            .AsString(),
        driver);
    QVERIFY2(prompts.Shown().isEmpty(), qPrintable(prompts.ShownTexts().join(u'\n')));
}

QTEST_MAIN(TTwoServersTest)
#include "tst_two_servers.moc"
