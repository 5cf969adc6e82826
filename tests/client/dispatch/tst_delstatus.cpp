// How a job in progress stands against its allotted time, at the edges of each state.
#include "client/dispatch/DelStatus.h"
#include "protocol/DateNumber.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Checks DelStatus::Of against a job logged on 14/03/2026 at 10:00, for allotted minutes, warning
// threshold and clock time taken from each data row.
class TestDelStatus : public QObject {
    Q_OBJECT
private slots:
    void statusAt_data();
    void statusAt();
};

void TestDelStatus::statusAt_data()
{
    // Allotted minutes for the job, which may be fractional or zero.
    QTest::addColumn<double>("minutes");
    // Warning threshold as a percentage.
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("status");
    // Logged on 14/03/2026 at 10:00.
    const QDate day(2026, 3, 14);
    // Builds a clock time on the logging day, so each row reads as a time of that day.
    const auto at = [day](int h, int m, int s = 0) { return QDateTime(day, QTime(h, m, s)); };
    QTest::newRow("just logged") << 60.0 << 80.0 << at(10, 0) << u"Acknowledged"_s;
    // With 60 minutes at 80 % the warning starts after 12 minutes, so 10:12 itself is still
    // Acknowledged.
    QTest::newRow("at the warning") << 60.0 << 80.0 << at(10, 12) << u"Acknowledged"_s;
    QTest::newRow("a second into it") << 60.0 << 80.0 << at(10, 12, 1) << u"Del.Due"_s;
    // At exactly 11:00, sixty minutes after logging, the expected status is Acknowledged again;
    // one second later it is Over Due.
    QTest::newRow("exactly due") << 60.0 << 80.0 << at(11, 0) << u"Acknowledged"_s;
    QTest::newRow("a second late") << 60.0 << 80.0 << at(11, 0, 1) << u"Over Due"_s;
    QTest::newRow("next day") << 60.0 << 80.0 << QDateTime(day.addDays(1), QTime(9, 0))
                              << u"Over Due"_s;
    // Both 59.6 and 60.4 are expected to act as 60 minutes; unrounded, 60.4 would put due at
    // 11:00:24 and 11:00:01 would not yet be late.
    QTest::newRow("minutes rounded up") << 59.6 << 80.0 << at(11, 0, 1) << u"Over Due"_s;
    QTest::newRow("minutes rounded down") << 60.4 << 80.0 << at(11, 0, 1) << u"Over Due"_s;
    QTest::newRow("no warning") << 60.0 << 0.0 << at(10, 59, 59) << u"Acknowledged"_s;
    QTest::newRow("warned all along") << 60.0 << 100.0 << at(10, 0, 1) << u"Del.Due"_s;
    // With no allotted time, the job is due the moment it is logged.
    QTest::newRow("no allotted time, at logging") << 0.0 << 80.0 << at(10, 0) << u"Acknowledged"_s;
    QTest::newRow("no allotted time, after") << 0.0 << 80.0 << at(10, 0, 1) << u"Over Due"_s;
}

void TestDelStatus::statusAt()
{
    QFETCH(double, minutes);
    QFETCH(double, threshold);
    QFETCH(QDateTime, now);
    QFETCH(QString, status);
    const double dateIn = DateNumber::FromDate(QDate(2026, 3, 14));
    // 10:00 as a fraction of a day, the same form the At helper in the board's tests produces.
    const double timeIn = 10.0 / 24.0;
    QCOMPARE(DelStatus::Of(dateIn, timeIn, minutes, threshold, now), status);
}

QTEST_MAIN(TestDelStatus)
#include "tst_delstatus.moc"
