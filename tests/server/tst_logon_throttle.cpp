// The log-on throttle on its own, with a clock the test moves: the delay schedule, its cap,
// the separate counts per user name and per address, and forgetting.

#include "server/core/LogonThrottle.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono;

class TLogonThrottleTest : public QObject {
    Q_OBJECT
private slots:
    void scheduleGrowsToItsCap();
    void userAndAddressCountSeparately();
    void successClearsTheUserOnly();
    void failuresAreForgotten();
    void parseSchedule_data();
    void parseSchedule();

private:
    TLogonThrottle Throttle(QList<int> delays)
    {
        return TLogonThrottle(std::move(delays), [this] { return FNow; });
    }
    steady_clock::time_point FNow{};
};

void TLogonThrottleTest::scheduleGrowsToItsCap()
{
    auto throttle = Throttle({0, 0, 1000, 2000});
    QList<qint64> delays;
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(throttle.WaitMs(u"carol"_s, u"10.0.0.1"_s), 0);
        delays.append(throttle.RecordFailure(u"carol"_s, u"10.0.0.1"_s));
        // Until the delay has passed, the next log-on waits for the rest of it.
        QCOMPARE(throttle.WaitMs(u"CAROL"_s, u"10.0.0.2"_s), delays.last());
        FNow += milliseconds(delays.last());
    }
    QCOMPARE(delays, (QList<qint64>{0, 0, 1000, 2000, 2000, 2000}));
}

void TLogonThrottleTest::userAndAddressCountSeparately()
{
    auto throttle = Throttle({0, 5000});
    throttle.RecordFailure(u"carol"_s, u"10.0.0.1"_s);
    // Another user from the same address: the address's second failure.
    QCOMPARE(throttle.RecordFailure(u"dave"_s, u"10.0.0.1"_s), 5000);
    // A third user from elsewhere is not held up; Carol is, from anywhere.
    QCOMPARE(throttle.WaitMs(u"erin"_s, u"10.0.0.9"_s), 0);
    QCOMPARE(throttle.RecordFailure(u"carol"_s, u"10.0.0.9"_s), 5000);
    QCOMPARE(throttle.Failures(u"carol"_s, u"10.0.0.9"_s), 2);
    QCOMPARE(throttle.Failures(u"erin"_s, u"10.0.0.1"_s), 2);
}

void TLogonThrottleTest::successClearsTheUserOnly()
{
    auto throttle = Throttle({0, 0, 3000});
    throttle.RecordFailure(u"carol"_s, u"10.0.0.1"_s);
    throttle.RecordFailure(u"carol"_s, u"10.0.0.1"_s);
    throttle.RecordSuccess(u"Carol"_s);
    QCOMPARE(throttle.Failures(u"carol"_s, u"10.0.0.2"_s), 0);
    // The address keeps its count: the next failure from it is the third.
    QCOMPARE(throttle.RecordFailure(u"carol"_s, u"10.0.0.1"_s), 3000);
}

void TLogonThrottleTest::failuresAreForgotten()
{
    auto throttle = Throttle({0, 4000});
    throttle.RecordFailure(u"carol"_s, u"10.0.0.1"_s);
    FNow += minutes(16);
    QCOMPARE(throttle.Failures(u"carol"_s, u"10.0.0.1"_s), 0);
    QCOMPARE(throttle.RecordFailure(u"carol"_s, u"10.0.0.1"_s), 0);
}

void TLogonThrottleTest::parseSchedule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("delays");
    QTest::newRow("seconds") << u"0,0,1,2,4"_s << true << QList<int>{0, 0, 1000, 2000, 4000};
    QTest::newRow("fractions and spaces") << u" 0, 0.25 "_s << true << QList<int>{0, 250};
    QTest::newRow("negative") << u"0,-1"_s << false << QList<int>{};
    QTest::newRow("not a number") << u"0,x"_s << false << QList<int>{};
    QTest::newRow("empty step") << u"0,,1"_s << false << QList<int>{};
}

void TLogonThrottleTest::parseSchedule()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QList<int>, delays);
    QList<int> parsed = {42};
    QCOMPARE(TLogonThrottle::ParseSchedule(text, &parsed), valid);
    QCOMPARE(parsed, valid ? delays : QList<int>{42});
}

QTEST_GUILESS_MAIN(TLogonThrottleTest)
#include "tst_logon_throttle.moc"
