// The quick-search result list built from the real tbQuickSearch answered by a kivo-server:
// the lines and their order, the status bar, and what accepting or leaving gives the caller.

#include "client/data/DBConnection.h"
#include "client/data/MainData.h"
#include "client/search/SearchResultList.h"
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// One job to insert: the table it goes into, its job number, when it was booked and its customer.
struct TJobRow {
    QString Table;
    int JobRef;
    QDateTime DateIn;
    QString CustomerID;
};

// Binds the values to the ? placeholders by 1-based position, then executes once.
void Insert(TDatabase& db, const QString& sql, const QList<TValue>& values)
{
    TStatement statement(db, sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.Bind(static_cast<int>(i + 1), values.at(i));
    statement.Execute();
}

// Two customers whose names hold "Acme"; three live jobs of one of them (one booked with a
// time of day, to show the time column), and job 12 twice more in the archive.
void Rows(TDatabase& db)
{
    // ACME, the exact id later searched in the customer rows, is inserted before ACMB.
    for (const auto& [id, name] :
         {std::pair{u"ACME"_s, u"Acme Couriers"_s}, std::pair{u"ACMB"_s, u"Acme Builders"_s}})
        Insert(db, u"insert into Customer (CustomerID, CustomerName, Active) values (?, ?, -1)"_s,
               {TValue::Text(id), TValue::Text(name)});
    // Job 12 is once live and twice archived, one of the archived ones for the other customer, so
    // a job number search finds three rows over both tables.
    const QList<TJobRow> jobs = {
        {u"DispatchesToday"_s, 3, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), u"ACME"_s},
        {u"DispatchesToday"_s, 7, QDateTime(QDate(2024, 3, 4), QTime(9, 5)), u"ACME"_s},
        {u"DispatchesToday"_s, 12, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), u"ACME"_s},
        {u"DispatchesOld"_s, 12, QDateTime(QDate(2024, 2, 12), QTime(0, 0)), u"ACMB"_s},
        {u"DispatchesOld"_s, 12, QDateTime(QDate(2023, 12, 30), QTime(0, 0)), u"ACME"_s},
    };
    for (const TJobRow& job : jobs)
        Insert(db, u"insert into %1 (JobRef, DateIn, CustomerID) values (?, ?, ?)"_s.arg(job.Table),
               {TValue::Small(static_cast<qint16>(job.JobRef)),
                TValue::DateTime(DateNumber::FromDateTime(job.DateIn)),
                TValue::Text(job.CustomerID)});
}

using TResults = QList<TSearchResult>;

// The texts of the list's rows, top to bottom.
QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines.append(list.item(i)->text());
    return lines;
}

// The first column of every row, in the order the server sent them.
QStringList FirstColumn(TDBQuery& query)
{
    QStringList values;
    // Walks every row by index with MoveTo and reads field 0 as text.
    for (int row = 0; row < query.RecordCount(); ++row) {
        query.MoveTo(row);
        values.append(query.Field(0).AsString());
    }
    // Moves back to the first row, where Search left the query, before the form is built from it.
    query.First();
    return values;
}

// Through the window, as the window system delivers it: press, release, press, double click.
void DoubleClick(QListWidget* list, QListWidgetItem* item)
{
    // The item's centre, in viewport coordinates, is mapped into the window because the click is
    // sent to the window handle.
    const QPoint at = list->viewport()->mapTo(list->window(), list->visualItemRect(item).center());
    // Sending to the QWindow makes the events pass through Qt's own delivery to the list, not
    // straight to the widget.
    QTest::mouseDClick(list->window()->windowHandle(), Qt::LeftButton, {}, at);
}

} // namespace

class TestSearchResult : public QObject {
    Q_OBJECT

private:
    // Opens tbQuickSearch as a caller does, left on its first row.
    void Search(const QString& findType, const QString& text)
    {
        // The one query object is reused by every search: closed before its parameters change,
        // then reopened with them.
        TDBQuery& query = FData->tbQuickSearch;
        query.Close();
        query.ParamByName(u"SearchText"_s).SetAsString(text);
        query.ParamByName(u"FindType"_s).SetAsString(findType);
        // An empty user name is passed.
        query.ParamByName(u"UserName"_s).SetAsString(QString());
        query.Open();
    }

    // Started once in initTestCase; every search runs against it.
    TTestServer FServer;
    // Answers the dialogs shown through it with the scripts each test queues.
    TScriptedPrompts FPrompts;
    // Holds the connection and tbQuickSearch; created after the server starts, with FPrompts.
    std::unique_ptr<TMainData> FData;

private slots:
    void initTestCase();
    void cleanup();
    void lines_data();
    void lines();
    void order_data();
    void order();
    void window();
    void outcome_data();
    void outcome();
};

void TestSearchResult::initTestCase()
{
    FServer.Prepare(Rows);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FData = std::make_unique<TMainData>(FPrompts);
    TDBConnection& connection = FData->DBConnection;
    connection.SetHost(u"127.0.0.1"_s);
    connection.SetPort(FServer.Port());
    connection.SetUserName(u"Admin"_s);
    connection.SetPassword(FServer.Options().AdminPassword);
    // The spy exists before Activate so a LoginResult emitted at once is not missed.
    QSignalSpy login(&connection, &TDBConnection::LoginResult);
    connection.Activate();
    QVERIFY(login.wait(30000));
    // The signal's first argument is whether the logon succeeded.
    QVERIFY(login.constFirst().constFirst().toBool());
}

void TestSearchResult::cleanup()
{
    // After every test, each queued answer must have been used; the shown record is cleared for
    // the next test.
    QCOMPARE(FPrompts.PendingAnswers(), 0);
    FPrompts.ClearShown();
}

void TestSearchResult::lines_data()
{
    QTest::addColumn<QString>("findType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<TResults>("results");

    // The server sends a customer's jobs newest last; the list shows them newest first.
    QTest::newRow("jobs of a customer") << u"JobCustomer"_s << u"Couriers"_s
                                        << QStringList{u"    12 05/03/2024 00:00 - Acme Couriers"_s,
                                                       u"     7 04/03/2024 09:05 - Acme Couriers"_s,
                                                       u"     3 01/03/2024 00:00 - Acme Couriers"_s,
                                                       u"    12 30/12/2023 00:00 - Acme Couriers"_s}
                                        << TResults{{u"12"_s, u"05/03/2024"_s, false},
                                                    {u"7"_s, u"04/03/2024 09:05:00"_s, false},
                                                    {u"3"_s, u"01/03/2024"_s, false},
                                                    {u"12"_s, u"30/12/2023"_s, false}};
    // The three rows of job 12 from both tables, newest first, including the archived one of Acme
    // Builders.
    QTest::newRow("one job number, live and archived")
        << u"JobRef"_s << u"12"_s
        << QStringList{u"    12 05/03/2024 00:00 - Acme Couriers"_s,
                       u"    12 12/02/2024 00:00 - Acme Builders"_s,
                       u"    12 30/12/2023 00:00 - Acme Couriers"_s}
        << TResults{{u"12"_s, u"05/03/2024"_s, false},
                    {u"12"_s, u"12/02/2024"_s, false},
                    {u"12"_s, u"30/12/2023"_s, false}};
    // Customers keep the order they came in: the exact id first.
    QTest::newRow("customers") << u"Customer"_s << u"Acme"_s
                               << QStringList{u"(ACME) Acme Couriers"_s, u"(ACMB) Acme Builders"_s}
                               << TResults{{u"ACME"_s, QString(), true},
                                           {u"ACMB"_s, QString(), true}};
}

void TestSearchResult::lines()
{
    QFETCH(QString, findType);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(TResults, results);

    Search(findType, text);
    // The form reads the open query when built; the lines are checked right after.
    TSearchResultForm form(FData->tbQuickSearch);

    QCOMPARE(Lines(*form.ResultDisplayList), lines);
    QCOMPARE(form.Results(), results);
    // The count is the number of lines: four for the jobs of Acme Couriers.
    QCOMPARE(form.StatusBar1->currentMessage(), u"%1 Results Found"_s.arg(lines.size()));
    // The first row is current and selected, yet SelectedKeys stays empty until the form is
    // accepted.
    QCOMPARE(form.ResultDisplayList->currentRow(), 0);
    QVERIFY(form.ResultDisplayList->item(0)->isSelected());
    QVERIFY(form.SelectedKeys().isEmpty());
}

void TestSearchResult::order_data()
{
    QTest::addColumn<QString>("findType");
    QTest::addColumn<bool>("backwards");
    QTest::newRow("jobs: the last row received first") << u"JobCustomer"_s << true;
    QTest::newRow("customers: as received") << u"Customer"_s << false;
}

// Whatever order the server chooses, jobs are listed from the last row received and
// customers from the first.
void TestSearchResult::order()
{
    QFETCH(QString, findType);
    QFETCH(bool, backwards);

    // Both kinds search "Acme"; at least two rows are needed for an order to show.
    Search(findType, u"Acme"_s);
    // The order the server sent is read before the form is built from the same query.
    QStringList received = FirstColumn(FData->tbQuickSearch);
    QVERIFY(received.size() >= 2);
    TSearchResultForm form(FData->tbQuickSearch);
    // Jobs are expected in the reverse of the received order.
    if (backwards)
        std::reverse(received.begin(), received.end());
    QStringList listed;
    for (const TSearchResult& result : form.Results())
        listed.append(result.Key1);
    QCOMPARE(listed, received);
}

void TestSearchResult::window()
{
    Search(u"Customer"_s, u"Acme"_s);
    TSearchResultForm form(FData->tbQuickSearch);

    QCOMPARE(form.windowTitle(), u"Results Found"_s);
    // The form is a tool window.
    QCOMPARE(form.windowType(), Qt::Tool);
    QCOMPARE(form.ResultDisplayList->objectName(), u"ResultDisplayList"_s);
    QCOMPARE(form.StatusBar1->objectName(), u"StatusBar1"_s);
    const QFont font = form.ResultDisplayList->font();
    QCOMPARE(font.family(), u"Courier New"_s);
    // 8 points is the expected size.
    QCOMPARE(font.pointSize(), 8);
    // Whatever face stands in for Courier New, its letters are all of one width.
    QVERIFY(QFontInfo(font).fixedPitch());
}

void TestSearchResult::outcome_data()
{
    QTest::addColumn<QString>("findType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("downPresses");
    // "enter", "double click" or "escape".
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("isCustomer");

    // downPresses counts Down keys from the first row, which is current when the form opens.
    QTest::newRow("enter on the first job line")
        << u"JobRef"_s << u"12"_s << 0 << u"enter"_s << int(QDialog::Accepted)
        << QStringList{u"12"_s, u"05/03/2024"_s} << false;
    // Two Down presses reach the third line, the archived job 12 of 30/12/2023.
    QTest::newRow("enter on the third job line")
        << u"JobRef"_s << u"12"_s << 2 << u"enter"_s << int(QDialog::Accepted)
        << QStringList{u"12"_s, u"30/12/2023"_s} << false;
    // One Down press reaches job 7, whose booking time gives a second key with seconds.
    QTest::newRow("double click on a job line")
        << u"JobCustomer"_s << u"Couriers"_s << 1 << u"double click"_s << int(QDialog::Accepted)
        << QStringList{u"7"_s, u"04/03/2024 09:05:00"_s} << false;
    QTest::newRow("enter on a customer line")
        << u"Customer"_s << u"Acme"_s << 1 << u"enter"_s << int(QDialog::Accepted)
        << QStringList{u"ACMB"_s, QString()} << true;
    QTest::newRow("double click on a customer line")
        << u"Customer"_s << u"Acme"_s << 0 << u"double click"_s << int(QDialog::Accepted)
        << QStringList{u"ACME"_s, QString()} << true;
    // Escape rejects and gives no keys, even after moving to another line.
    QTest::newRow("escape") << u"JobRef"_s << u"12"_s << 1 << u"escape"_s << int(QDialog::Rejected)
                            << QStringList() << false;
}

// The caller's side: the list shown through the prompts, the user's keys and clicks, then
// the keys it reads back.
void TestSearchResult::outcome()
{
    QFETCH(QString, findType);
    QFETCH(QString, text);
    QFETCH(int, downPresses);
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(QStringList, keys);
    QFETCH(bool, isCustomer);

    Search(findType, text);
    TSearchResultForm form(FData->tbQuickSearch);
    // Runs when ShowModal shows the form: shows it, sends the keys or click, and returns the
    // dialog's result as the modal answer.
    FPrompts.AnswerDialog<TSearchResultForm>([&](TSearchResultForm& shown) {
        // Shown so that focus, keys and the double click reach it.
        shown.show();
        QListWidget* list = shown.ResultDisplayList;
        list->setFocus();
        for (int i = 0; i < downPresses; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        if (action == u"enter")
            QTest::keyClick(list, Qt::Key_Return);
        else if (action == u"escape")
            QTest::keyClick(list, Qt::Key_Escape);
        else
            DoubleClick(list, list->currentItem());
        // Set by the accept or reject that the key or click caused.
        return shown.result();
    });

    // ShowModal gives back what the answer returned.
    QCOMPARE(FPrompts.ShowModal(form), result);
    // The recorded prompt text is the window title.
    QCOMPARE(FPrompts.Shown().constFirst().Text, u"Results Found"_s);
    // Accepting or rejecting hides the form.
    QCOMPARE(form.isVisible(), false);
    QCOMPARE(form.SelectedKeys(), keys);
    QCOMPARE(form.SelectedIsCustomer(), isCustomer);
}

QTEST_MAIN(TestSearchResult)
#include "tst_search_result.moc"
