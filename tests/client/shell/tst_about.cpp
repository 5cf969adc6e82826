// The About box: the version lines, the system and memory lines, the e-mail link and closing.

#include "client/shell/About.h"
#include "client/shell/VersionInfo.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Qt Test slots for the About box. Every data-driven slot takes its rows from the `_data` slot of
// the same name, and the form's fields are read directly.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function. memoryText and thisMachine change the default locale, and
    // cleanup puts it back.
    void cleanup();

    void versionLines_data();
    void versionLines();
    void windowsVersion_data();
    void windowsVersion();
    void memoryText_data();
    void memoryText();
    void memInfo_data();
    void memInfo();
    void thisMachine();
    void emailOpensTheMailProgram();
    void anyKeyCloses_data();
    void anyKeyCloses();
};

void TestAbout::cleanup()
{
    // Without this reset, the next test would format numbers in whatever locale the last row set,
    // for example German dots instead of commas.
    QLocale::setDefault(QLocale::c());
}

void TestAbout::versionLines_data()
{
    // When program is true, the form gets TVersionInfo::Program(), the running program's own
    // record. Otherwise it gets the record built in versionLines. appName is the headline the form
    // is expected to build from the record's name and version.
    QTest::addColumn<bool>("program");
    QTest::addColumn<QString>("appName");

    QTest::newRow("the program's own") << true << u"Kivo Version 1.0.0.0"_s;
    QTest::newRow("another version") << false << u"Kivo Version 2.3.0.13"_s;
}

void TestAbout::versionLines()
{
    QFETCH(bool, program);
    QFETCH(QString, appName);
    const TVersionInfo other{u"Kivo"_s, u"2.3.0.13"_s, u"(c) Someone"_s, u"a@b.example"_s,
                             u"0123"_s};
    // A reference is enough here, because both the static record and the local one outlive the
    // form.
    const TVersionInfo& version = program ? TVersionInfo::Program() : other;
    TAboutForm form(version, nullptr);
    QCOMPARE(form.windowTitle(), u"About"_s);
    // The form keeps a fixed size of 419 by 185, whichever record it shows.
    QCOMPARE(form.size(), QSize(419, 185));
    QCOMPARE(form.AppName->text(), appName);
    QCOMPARE(form.CopyrightLabel->text(), version.LegalCopyright);
    QVERIFY(!form.CopyrightLabel->text().isEmpty());
    QCOMPARE(form.lblEmail->text(), version.Email);
    QCOMPARE(form.lblPhone->text(), version.Phone);
    QCOMPARE(form.OkBtn->text(), u"Close"_s);
    // Because Close is the default button, Return closes the box.
    QVERIFY(form.OkBtn->isDefault());
}

void TestAbout::windowsVersion_data()
{
    // kernel is a kernel version string. text is the line WindowsVersionText builds from the fixed
    // product name and that kernel.
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("text");

    // Each expected build is major*65536 + minor*256 + patch. For 6.1.0 that is 6*65536 + 1*256 +
    // 0 = 393216 + 256 = 393472.
    QTest::newRow("Debian kernel")
        << u"6.1.0-18-amd64"_s << u"Debian GNU/Linux 12 (bookworm) (Build 393472)"_s;
    QTest::newRow("four numbers") << u"5.15.153.1-microsoft-standard-WSL2"_s
                                  << u"Debian GNU/Linux 12 (bookworm) (Build 331673)"_s;
    // 337 does not fit in the low byte, so it is capped at 255: 4*65536 + 9*256 + 255 = 262144 +
    // 2304 + 255 = 264703.
    QTest::newRow("patch above 255 is capped")
        << u"4.9.337"_s << u"Debian GNU/Linux 12 (bookworm) (Build 264703)"_s;
    // A missing patch counts as 0: 6.8 gives 6*65536 + 8*256 = 395264.
    QTest::newRow("two numbers") << u"6.8"_s << u"Debian GNU/Linux 12 (bookworm) (Build 395264)"_s;
    // With no number in the kernel string, the build is 0. thisMachine relies on this to tell that
    // the real kernel was parsed.
    QTest::newRow("no numbers") << u"unknown"_s << u"Debian GNU/Linux 12 (bookworm) (Build 0)"_s;
}

void TestAbout::windowsVersion()
{
    QFETCH(QString, kernel);
    QFETCH(QString, text);
    QCOMPARE(TAboutForm::WindowsVersionText(u"Debian GNU/Linux 12 (bookworm)"_s, kernel), text);
}

void TestAbout::memoryText_data()
{
    // locale is a locale name set as the default before formatting. kbytes is the amount and text
    // is the whole expected label, caption included.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("kbytes");
    QTest::addColumn<QString>("text");

    // Digits are grouped in threes with the default locale's separator, and a value below 1000 has
    // no separator.
    QTest::newRow("millions, British")
        << u"en_GB"_s << qint64(16318452) << u"Total Memory: 16,318,452 KBytes"_s;
    QTest::newRow("thousand") << u"en_GB"_s << qint64(1000) << u"Total Memory: 1,000 KBytes"_s;
    QTest::newRow("below a thousand") << u"en_GB"_s << qint64(999) << u"Total Memory: 999 KBytes"_s;
    QTest::newRow("none") << u"en_GB"_s << qint64(0) << u"Total Memory: 0 KBytes"_s;
    QTest::newRow("C locale keeps separators")
        << u"C"_s << qint64(16318452) << u"Total Memory: 16,318,452 KBytes"_s;
    // The same amount under de_DE takes dots. So the separator comes from QLocale::setDefault, not
    // from a fixed character.
    QTest::newRow("German separators")
        << u"de_DE"_s << qint64(16318452) << u"Total Memory: 16.318.452 KBytes"_s;
}

void TestAbout::memoryText()
{
    QFETCH(QString, locale);
    QFETCH(qint64, kbytes);
    QFETCH(QString, text);
    // MemoryText formats with the default locale, so the row's locale must be set before the call.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(TAboutForm::MemoryText(u"Total Memory"_s, kbytes), text);
}

void TestAbout::memInfo_data()
{
    // name is the key looked up in the text below. kbytes is the value expected for it, and 0
    // means no line has that key.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<qint64>("kbytes");

    QTest::newRow("total") << QByteArray("MemTotal") << qint64(16318452);
    QTest::newRow("available") << QByteArray("MemAvailable") << qint64(9876543);
    // "Mem" begins several keys but is not the whole of any of them, so the lookup must match the
    // full name before the colon and return 0 here.
    QTest::newRow("prefix of another name") << QByteArray("Mem") << qint64(0);
    QTest::newRow("absent") << QByteArray("SwapTotal") << qint64(0);
}

void TestAbout::memInfo()
{
    QFETCH(QByteArray, name);
    QFETCH(qint64, kbytes);
    // The text is laid out like Linux /proc/meminfo: the key, a colon, padding, the number and the
    // unit kB.
    const QByteArray text = "MemTotal:       16318452 kB\n"
                            "MemFree:         1234567 kB\n"
                            "MemAvailable:    9876543 kB\n"
                            "Buffers:          345678 kB\n";
    // The value returned is the number alone, with the unit left off.
    QCOMPARE(TAboutForm::MemInfoKBytes(text, name), kbytes);
}

void TestAbout::thisMachine()
{
    // UK English groups with commas, which the pattern for the available memory below expects.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TAboutForm form;
    // This test reads the real /proc/meminfo, so it runs only on a Linux system that has one.
    QFile memInfo(u"/proc/meminfo"_s);
    QVERIFY(memInfo.open(QIODevice::ReadOnly));
    const qint64 total = TAboutForm::MemInfoKBytes(memInfo.readAll(), "MemTotal");
    QVERIFY(total > 0);
    QCOMPARE(form.lblTotalMemory->text(), TAboutForm::MemoryText(u"Total Memory"_s, total));
    // The pattern asks for a first group of one to three digits starting with 1 to 9, then comma
    // groups of three. So 0 or an ungrouped number fails.
    const QRegularExpression available(u"^Available Memory: [1-9]\\d{0,2}(,\\d{3})* KBytes$"_s);
    QVERIFY2(available.match(form.lblAvailableMemory->text()).hasMatch(),
             qPrintable(form.lblAvailableMemory->text()));
    QCOMPARE(
        form.lblWindowsVersion->text(),
        TAboutForm::WindowsVersionText(QSysInfo::prettyProductName(), QSysInfo::kernelVersion()));
    // A build of 0 would mean no number was found in the kernel version, and the label would be
    // left without a real build.
    QVERIFY(!form.lblWindowsVersion->text().endsWith(u"(Build 0)"_s));
}

void TestAbout::emailOpensTheMailProgram()
{
    TAboutForm form;
    QList<QUrl> opened;
    // The lambda stands in for opening the URL, so the click is recorded instead of starting a
    // mail program.
    form.SetOpenUrl([&](const QUrl& url) { opened.append(url); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.lblEmail, Qt::LeftButton);
    // Exactly one URL is expected, and it uses the mailto scheme with the program record's
    // address.
    QCOMPARE(opened, QList<QUrl>{QUrl(u"mailto:support@kivo.example"_s)});
}

void TestAbout::anyKeyCloses_data()
{
    QTest::addColumn<int>("key");

    // The rows cover a letter, Escape, a function key and Space. Space also presses the focused
    // button.
    QTest::newRow("letter") << int(Qt::Key_A);
    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("function key") << int(Qt::Key_F5);
    QTest::newRow("space on the button") << int(Qt::Key_Space);
}

void TestAbout::anyKeyCloses()
{
    QFETCH(int, key);
    TAboutForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The key goes to the Close button. Every row expects the box to hide with an Accepted result,
    // Escape included.
    QTest::keyClick(form.OkBtn, static_cast<Qt::Key>(key));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
