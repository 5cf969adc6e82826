// The "Connecting to" window: its caption, its frame, its animation and its Cancel.

#include "client/shell/ConnectAnimation.h"
#include "client/shell/Connecting.h"

#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Qt Test slots for the "Connecting to" window and for TConnectAnimation, which that window shows
// in its Animate field.
class TestConnecting : public QObject {
    Q_OBJECT

private slots:
    void caption_data();
    void caption();
    void window();
    void cancel_data();
    void cancel();
    void closingFromTheProgramIsNoCancel();
    void animationPlaysWhileShown();
    void animationStartsOverAfterTheStopFrame();
    void framesDiffer();
};

void TestConnecting::caption_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("caption");
    // The caption is "Connecting to " followed by the connection text unchanged. It is a list name
    // or a host:port, and an empty text leaves the trailing space.
    QTest::newRow("list entry") << u"Head office"_s << u"Connecting to Head office"_s;
    QTest::newRow("host and port") << u"10.0.0.5:9100"_s << u"Connecting to 10.0.0.5:9100"_s;
    QTest::newRow("empty") << QString() << u"Connecting to "_s;
}

void TestConnecting::caption()
{
    QFETCH(QString, connection);
    QFETCH(QString, caption);
    TConnectingForm form(connection);
    QCOMPARE(form.windowTitle(), caption);
    // CaptionFor is static, so the caption can be worked out without building a window, and it
    // must agree with the one the constructor sets.
    QCOMPARE(TConnectingForm::CaptionFor(connection), caption);
}

void TestConnecting::window()
{
    TConnectingForm form(u"Main"_s);
    // Equal minimum and maximum sizes fix the window at 250 by 95, so the user cannot resize it.
    QCOMPARE(form.size(), QSize(250, 95));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.isModal(), false);
    const Qt::WindowFlags flags = form.windowFlags();
    // CustomizeWindowHint is set while every title-bar button hint below is clear. The window
    // therefore has no close, minimise, maximise, help or system menu button, and Cancel is the
    // user's only way out.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    for (const Qt::WindowType icon :
         {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
          Qt::WindowContextHelpButtonHint, Qt::WindowSystemMenuHint})
        QVERIFY(!flags.testFlag(icon));
    QCOMPARE(form.BitBtn1->objectName(), u"BitBtn1"_s);
    QCOMPARE(form.BitBtn1->text(), u"Cancel"_s);
    QCOMPARE(form.Animate->objectName(), u"Animate"_s);
    // ResourceName names the animation's image resource.
    QCOMPARE(TConnectAnimation::ResourceName(), u"ServerConnect"_s);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.isModal());
    // Once shown, the frame, not just the client area, is centred on the screen's available
    // geometry. The window stays modeless.
    QCOMPARE(form.frameGeometry().center(), form.screen()->availableGeometry().center());
}

void TestConnecting::cancel_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("button") << false;
    QTest::newRow("escape") << true;
}

void TestConnecting::cancel()
{
    QFETCH(bool, byEscape);
    TConnectingForm form(u"Main"_s);
    form.show();
    // The spy is made after show, so it counts only the signals caused by the key or the click.
    QSignalSpy cancelled(&form, &TConnectingForm::CancelRequested);
    if (byEscape)
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // Escape and the Cancel button each emit CancelRequested exactly once.
    QCOMPARE(cancelled.size(), 1);
}

// The main window takes the window down once the login is verified; that ends nothing.
void TestConnecting::closingFromTheProgramIsNoCancel()
{
    TConnectingForm form(u"Main"_s);
    form.show();
    QSignalSpy cancelled(&form, &TConnectingForm::CancelRequested);
    // close() called from code hides the window without emitting CancelRequested. So only the
    // user's Cancel or Escape asks for a cancel.
    form.close();
    QVERIFY(form.isHidden());
    QCOMPARE(cancelled.size(), 0);
}

void TestConnecting::animationPlaysWhileShown()
{
    TConnectingForm form(u"Main"_s);
    // The animation runs only while the window is visible: it starts on show at frame 0 and stops
    // on hide.
    QVERIFY(!form.Animate->Active());
    form.show();
    QVERIFY(form.Animate->Active());
    QCOMPARE(form.Animate->Frame(), 0);
    form.hide();
    QVERIFY(!form.Animate->Active());
}

void TestConnecting::animationStartsOverAfterTheStopFrame()
{
    TConnectAnimation animation;
    // StopFrame is the last frame number. The loop checks that NextFrame steps 1, 2, … up to 45,
    // one at a time.
    QCOMPARE(TConnectAnimation::StopFrame, 45);
    for (int frame = 1; frame <= TConnectAnimation::StopFrame; ++frame) {
        animation.NextFrame();
        QCOMPARE(animation.Frame(), frame);
    }
    // The step after frame 45 wraps back to 0.
    animation.NextFrame();
    QCOMPARE(animation.Frame(), 0);
    animation.NextFrame();
    // The animation is first moved to frame 1, so this checks that Play restarts from frame 0
    // rather than keeping the current frame.
    animation.Play();
    QCOMPARE(animation.Frame(), 0);
    // Stopping here leaves nothing running when the local animation is destroyed.
    animation.Stop();
}

void TestConnecting::framesDiffer()
{
    TConnectAnimation animation;
    // A fresh widget has no size of its own, and without the resize the grab would be empty.
    animation.resize(animation.sizeHint());
    const QImage first = animation.grab().toImage();
    for (int i = 0; i < 20; ++i)
        animation.NextFrame();
    const QImage later = animation.grab().toImage();
    QCOMPARE(later.size(), first.size());
    // After 20 steps the picture must change while its size stays the same, so the frames are
    // really drawn differently.
    QVERIFY(later != first);
}

QTEST_MAIN(TestConnecting)
#include "tst_connecting.moc"
