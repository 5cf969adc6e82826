/*
 * Tests for TSettings, which reads and writes settings grouped into sections in an INI file
 * through SettingsFormat. Each test and data row gets its own file in one shared temporary folder.
 * A test seeds that file as raw text, through QSettings or through TSettings, then checks the
 * values Read gives back or the text Write leaves. The tests cover construction reading nothing,
 * defaults for a missing file, key order, how stored text is parsed, threshold truncation, user
 * name lookup, keeping other sections, thrown errors and BGR colour conversion.
 */
#include "client/framework/BgrColour.h"
#include "client/framework/Settings.h"
#include "client/framework/SettingsFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// An unopenable or missing file gives an empty string, so the comparison in the caller fails
// rather than this helper.
QString FileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Truncate makes the file hold exactly the given text. A failed QVERIFY here returns only from
// this helper, and the calling test goes on.
void WriteFileText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The value of one key as it stands in the file.
QVariant StoredValue(const QString& path, const QString& key)
{
    // A fresh QSettings with the same format decodes the value the way TSettings stores it. A
    // missing key gives an invalid QVariant, whose toString() is empty.
    return QSettings(path, SettingsFormat()).value(key);
}

// Restores an environment variable when the test is done with it.
class TEnvironmentGuard {
public:
    // FWasSet is recorded separately because qgetenv returns an empty array both for an unset
    // variable and for one set to empty.
    explicit TEnvironmentGuard(const char* name)
        : FName(name)
        , FWasSet(qEnvironmentVariableIsSet(name))
        , FValue(qgetenv(name))
    {}
    ~TEnvironmentGuard()
    {
        if (FWasSet)
            qputenv(FName, FValue);
        else
            qunsetenv(FName);
    }
    // A null QString unsets the variable, while an empty non-null one sets it to empty; the data
    // rows use QString() to mean "not set".
    void Set(const QString& value)
    {
        if (value.isNull())
            qunsetenv(FName);
        else
            qputenv(FName, value.toUtf8());
    }

private:
    // The pointer is kept, not copied, so the name must outlive the guard; string literals are
    // passed.
    const char* FName;
    bool FWasSet;
    QByteArray FValue;
};

// The four filter flags are each flipped from their defaults, and each number and the two
// accounting texts differ from what freshStoreGivesDefaults expects. A value read back can
// therefore not be mistaken for a default.
void AssignNonDefaults(TSettings& settings)
{
    settings.DatabaseSettings() = {u"Head office"_s, u"9100"_s, u"Carol"_s, u"https://x/u.html"_s};
    settings.FilterSettings() = {false, true, true, false};
    // Fields run WarningColour, OverDueColour, WarningThreshold, OverDueThreshold, AutoRefresh,
    // Frequency. The colours are written in decimal: 0x00FF00 becomes 65280 and 0x123456 becomes
    // 1193046.
    settings.DispatchSettings() = {0x00FF00, 0x123456, 65, 120, false, 5000};
    settings.AccountingSettings() = {u"47000"_s, u"/home/carol/export"_s};
    settings.FindSettings().MaxResults = 200;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void createReadsNothing();
    void freshStoreGivesDefaults();
    void writesEveryKeyInOrder();
    void writeCreatesPathAndSections();
    void roundTrip();
    void storedText_data();
    void storedText();
    void thresholdsCutTowardZero_data();
    void thresholdsCutTowardZero();
    void userNameFromSystem_data();
    void userNameFromSystem();
    void textKeptExactly_data();
    void textKeptExactly();
    void otherSectionsKept();
    void handEditsRead_data();
    void handEditsRead();
    void unreadableStoreThrows();
    void unwritableStoreThrows();
    void colours_data();
    void colours();

private:
    // A file of its own for every test and row.
    QString StorePath() const
    {
        // The name is the test function plus the data tag, e.g. "storedText-threshold 75.ini", or
        // "roundTrip-.ini" when there is no tag. Repeated calls in one test give the same path.
        return FDir.filePath(QString::fromUtf8(QTest::currentTestFunction()) + u'-' +
                             QString::fromUtf8(QTest::currentDataTag()) + u".ini"_s);
    }

    // The folder and everything in it is removed when the test object is destroyed.
    QTemporaryDir FDir;
};

// The file holds Port=9100 and Frequency=5, but the fields stay empty, 0 and false. PopupField
// defaults to true after Read, so false here shows nothing was read.
void TestSettings::createReadsNothing()
{
    WriteFileText(StorePath(), u"[Database Settings]\nPort=9100\n[Dispatch]\nFrequency=5\n"_s);
    const TSettings settings(StorePath());
    QCOMPARE(settings.StorePath(), StorePath());
    QCOMPARE(settings.DatabaseSettings().Port, QString());
    QCOMPARE(settings.DispatchSettings().Frequency, 0);
    QCOMPARE(settings.FilterSettings().PopupField, false);
}

void TestSettings::freshStoreGivesDefaults()
{
    // The folder "fresh" does not exist; Read must still succeed and fill defaults.
    TSettings settings(FDir.filePath(u"fresh/Kivo.ini"_s));
    settings.Read();

    const TDatabaseSettings& database = settings.DatabaseSettings();
    QCOMPARE(database.Connection, QString());
    QCOMPARE(database.Port, u"9000"_s);
    QCOMPARE(database.UserName, TDatabaseSettings::SystemUserName());
    QCOMPARE(database.UpdateLocation, TDatabaseSettings::DefaultUpdateLocation.toString());
    const TFilterSettings& filter = settings.FilterSettings();
    QCOMPARE(filter.PopupField, true);
    QCOMPARE(filter.PopupValue, false);
    QCOMPARE(filter.ShowGroupName, false);
    QCOMPARE(filter.AutoLoad, true);
    const TDispatchSettings& dispatch = settings.DispatchSettings();
    // BGR puts blue in the high byte, so Qt::blue is stored as 0xFF0000 = 16711680 and Qt::red as
    // 255.
    QCOMPARE(ColourFromBgr(dispatch.WarningColour), QColor(Qt::blue));
    QCOMPARE(dispatch.WarningColour, 16711680);
    QCOMPARE(ColourFromBgr(dispatch.OverDueColour), QColor(Qt::red));
    QCOMPARE(dispatch.OverDueColour, 255);
    QCOMPARE(dispatch.WarningThreshold, 80.0);
    QCOMPARE(dispatch.OverDueThreshold, 100.0);
    QCOMPARE(dispatch.AutoRefresh, true);
    QCOMPARE(dispatch.Frequency, 20000);
    QCOMPARE(settings.AccountingSettings().AccountCode, u"48001"_s);
    QCOMPARE(settings.FindSettings().MaxResults, 500);
    QCOMPARE(settings.AccountingSettings().ExportDirectory, QString());
    // Read alone never creates the file.
    QVERIFY(!QFile::exists(settings.StorePath()));
}

void TestSettings::writesEveryKeyInOrder()
{
    TSettings settings(StorePath());
    AssignNonDefaults(settings);
    settings.Write();
    // Sections come in a fixed order, not alphabetically, with a blank line between them. Booleans
    // are written as 0/1 and thresholds as whole numbers.
    QCOMPARE(FileText(StorePath()), u"[Database Settings]\n"
                                    "Connection=Head office\n"
                                    "Port=9100\n"
                                    "UserName=Carol\n"
                                    "UpdateLocation=https://x/u.html\n"
                                    "\n"
                                    "[Filter]\n"
                                    "PopupField=0\n"
                                    "PopupValue=1\n"
                                    "ShowGroupName=1\n"
                                    "AutoLoad=0\n"
                                    "\n"
                                    "[Dispatch]\n"
                                    "WarningColour=65280\n"
                                    "OverDueColour=1193046\n"
                                    "WarningThreshold=65\n"
                                    "OverDueThreshold=120\n"
                                    "AutoRefresh=0\n"
                                    "Frequency=5000\n"
                                    "\n"
                                    "[Accounting]\n"
                                    "AccountCode=47000\n"
                                    "ExportDirectory=/home/carol/export\n"
                                    "\n"
                                    "[Find]\n"
                                    "MaxResults=200\n"_s);
}

void TestSettings::writeCreatesPathAndSections()
{
    // Two folder levels are missing, and Write has to create both.
    const QString path = FDir.filePath(u"new/deeper/Kivo.ini"_s);
    TSettings settings(path);
    settings.Read();
    settings.Write();

    QSettings store(path, SettingsFormat());
    // QSettings lists groups alphabetically, so this checks which sections exist, not their order
    // in the file.
    QCOMPARE(store.childGroups(), (QStringList{u"Accounting"_s, u"Database Settings"_s,
                                               u"Dispatch"_s, u"Filter"_s, u"Find"_s}));
    QStringList keys = store.allKeys();
    // Both lists are sorted so the comparison ignores order. Every key named in KeyOrder, and no
    // other, must be in the file.
    QStringList expected = TSettings::KeyOrder();
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(store.value(u"Database Settings/Port"_s), QVariant(u"9000"_s));
    // Defaults are written as text, with the true AutoRefresh stored as "1".
    QCOMPARE(store.value(u"Dispatch/AutoRefresh"_s), QVariant(u"1"_s));
}

void TestSettings::roundTrip()
{
    // A second TSettings reads the file, so nothing can come from the first object's memory.
    TSettings written(StorePath());
    AssignNonDefaults(written);
    written.Write();

    TSettings read(StorePath());
    read.Read();
    const TDatabaseSettings& database = read.DatabaseSettings();
    QCOMPARE(database.Connection, u"Head office"_s);
    QCOMPARE(database.Port, u"9100"_s);
    QCOMPARE(database.UserName, u"Carol"_s);
    QCOMPARE(database.UpdateLocation, u"https://x/u.html"_s);
    const TFilterSettings& filter = read.FilterSettings();
    QCOMPARE(filter.PopupField, false);
    QCOMPARE(filter.PopupValue, true);
    QCOMPARE(filter.ShowGroupName, true);
    QCOMPARE(filter.AutoLoad, false);
    const TDispatchSettings& dispatch = read.DispatchSettings();
    QCOMPARE(dispatch.WarningColour, 0x00FF00);
    QCOMPARE(dispatch.OverDueColour, 0x123456);
    QCOMPARE(dispatch.WarningThreshold, 65.0);
    QCOMPARE(dispatch.OverDueThreshold, 120.0);
    QCOMPARE(dispatch.AutoRefresh, false);
    QCOMPARE(dispatch.Frequency, 5000);
    QCOMPARE(read.AccountingSettings().AccountCode, u"47000"_s);
    QCOMPARE(read.AccountingSettings().ExportDirectory, u"/home/carol/export"_s);
    QCOMPARE(read.FindSettings().MaxResults, 200);
}

// What a stored text reads as, seen through what Write puts back.
void TestSettings::storedText_data()
{
    // "stored" is the raw text put in the file. "written" is what the key holds after Read and
    // Write, so a value Read rejects shows up as its default.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");

    QTest::newRow("threshold 75") << u"Dispatch/WarningThreshold"_s << u"75"_s << u"75"_s;
    QTest::newRow("threshold not a number")
        << u"Dispatch/WarningThreshold"_s << u"abc"_s << u"80"_s;
    // A fraction is rejected, so the default 80 is written rather than 75. The threshold is not
    // cut as it is in thresholdsCutTowardZero.
    QTest::newRow("threshold with a fraction")
        << u"Dispatch/WarningThreshold"_s << u"75.5"_s << u"80"_s;
    QTest::newRow("overdue threshold empty")
        << u"Dispatch/OverDueThreshold"_s << QString() << u"100"_s;
    // Any nonzero integer reads as true, as the "-1" row shows for PopupValue. A non-number falls
    // back to the default: true for AutoRefresh, false for PopupValue.
    QTest::newRow("auto refresh 2") << u"Dispatch/AutoRefresh"_s << u"2"_s << u"1"_s;
    QTest::newRow("auto refresh 0") << u"Dispatch/AutoRefresh"_s << u"0"_s << u"0"_s;
    QTest::newRow("auto refresh not a number") << u"Dispatch/AutoRefresh"_s << u"yes"_s << u"1"_s;
    QTest::newRow("popup value -1") << u"Filter/PopupValue"_s << u"-1"_s << u"1"_s;
    QTest::newRow("popup value not a number") << u"Filter/PopupValue"_s << u"true"_s << u"0"_s;
    QTest::newRow("frequency") << u"Dispatch/Frequency"_s << u"5000"_s << u"5000"_s;
    // Zero is not accepted for MaxResults, so the default 500 comes back; 50 is kept.
    QTest::newRow("find rows 0") << u"Find/MaxResults"_s << u"0"_s << u"500"_s;
    QTest::newRow("find rows 50") << u"Find/MaxResults"_s << u"50"_s << u"50"_s;
    QTest::newRow("frequency not a number") << u"Dispatch/Frequency"_s << u"5s"_s << u"20000"_s;
    QTest::newRow("colour") << u"Dispatch/OverDueColour"_s << u"65280"_s << u"65280"_s;
    // Port is kept as text, and an empty account code stays empty rather than becoming 48001. An
    // empty threshold, by contrast, gives its default.
    QTest::newRow("port text kept") << u"Database Settings/Port"_s << u"abc"_s << u"abc"_s;
    QTest::newRow("empty account code kept")
        << u"Accounting/AccountCode"_s << QString() << QString();
}

void TestSettings::storedText()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, written);
    const QString path = StorePath();
    {
        // The QSettings is scoped so that its destructor flushes the value to disk before
        // TSettings reads the file.
        QSettings store(path, SettingsFormat());
        store.setValue(key, stored);
    }

    TSettings settings(path);
    settings.Read();
    settings.Write();
    // A null expected value still matches an empty string here, because QString compares null and
    // empty as equal.
    QCOMPARE(StoredValue(path, key).toString(), written);
}

void TestSettings::thresholdsCutTowardZero_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QString>("written");

    // Thresholds are cut toward zero: 75.9 gives 75 and -3.7 gives -3, where rounding down would
    // give -4; 0.99 gives 0.
    QTest::newRow("75.9") << 75.9 << u"75"_s;
    QTest::newRow("100") << 100.0 << u"100"_s;
    QTest::newRow("-3.7") << -3.7 << u"-3"_s;
    QTest::newRow("0.99") << 0.99 << u"0"_s;
}

void TestSettings::thresholdsCutTowardZero()
{
    QFETCH(double, threshold);
    QFETCH(QString, written);
    TSettings settings(StorePath());
    // Read runs first so every other key is written with its default.
    settings.Read();
    settings.DispatchSettings().WarningThreshold = threshold;
    settings.DispatchSettings().OverDueThreshold = threshold;
    settings.Write();
    QCOMPARE(StoredValue(StorePath(), u"Dispatch/WarningThreshold"_s).toString(), written);
    QCOMPARE(StoredValue(StorePath(), u"Dispatch/OverDueThreshold"_s).toString(), written);
}

void TestSettings::userNameFromSystem_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("expected");

    // USER is used when set, even if USERNAME is also set. USERNAME is used only when USER is
    // unset, and with neither the name is empty.
    QTest::newRow("USER") << u"carol"_s << u"ignored"_s << u"carol"_s;
    QTest::newRow("USERNAME") << QString() << u"dave"_s << u"dave"_s;
    QTest::newRow("neither") << QString() << QString() << QString();
}

void TestSettings::userNameFromSystem()
{
    QFETCH(QString, user);
    QFETCH(QString, userName);
    QFETCH(QString, expected);
    // Both guards are made before either Set, so both variables are restored when the test leaves.
    TEnvironmentGuard userGuard("USER");
    TEnvironmentGuard userNameGuard("USERNAME");
    userGuard.Set(user);
    userNameGuard.Set(userName);

    TSettings settings(StorePath());
    settings.Read();
    QCOMPARE(settings.DatabaseSettings().UserName, expected);
}

void TestSettings::textKeptExactly_data()
{
    QTest::addColumn<QString>("text");

    // Backslashes, edge spaces, CR/LF, INI metacharacters and non-ASCII letters must all survive
    // both a text key and a path key unchanged.
    QTest::newRow("Windows folder") << u"C:\\Kivo\\Export"_s;
    QTest::newRow("spaces at both ends") << u"  Head office  "_s;
    QTest::newRow("line breaks") << u"one\ntwo\r\nthree"_s;
    QTest::newRow("INI syntax") << u"a=b;c#d [e] %41 100%"_s;
    QTest::newRow("accents") << u"Zürich–Genève"_s;
}

void TestSettings::textKeptExactly()
{
    QFETCH(QString, text);
    const QString path = StorePath();
    TSettings written(path);
    written.Read();
    written.DatabaseSettings().Connection = text;
    written.AccountingSettings().ExportDirectory = text;
    written.Write();

    TSettings read(path);
    read.Read();
    QCOMPARE(read.DatabaseSettings().Connection, text);
    QCOMPARE(read.AccountingSettings().ExportDirectory, text);
}

void TestSettings::otherSectionsKept()
{
    // The [Main] and [DispatchGrids/Pending] sections are not TSettings' own, and Write must keep
    // their keys.
    WriteFileText(StorePath(), u"; placement of the main window\n"
                               "[Main]\n"
                               "Left=10\n"
                               "[DispatchGrids/Pending]\n"
                               "Layout=abc\n"
                               "[Dispatch]\n"
                               "Frequency=7000\n"_s);
    TSettings settings(StorePath());
    settings.Read();
    // [Dispatch] has only Frequency, so the other Dispatch keys take defaults while 7000 is read.
    QCOMPARE(settings.DispatchSettings().Frequency, 7000);
    settings.Write();

    const QString text = FileText(StorePath());
    // The foreign sections follow [Find] in alphabetical order, so DispatchGrids comes before Main
    // even though Main came first in the file.
    QVERIFY(text.endsWith(u"ExportDirectory=\n\n[Find]\nMaxResults=500\n\n"
                          "[DispatchGrids/Pending]\nLayout=abc\n\n[Main]\nLeft=10\n"_s));
    QCOMPARE(StoredValue(StorePath(), u"Main/Left"_s), QVariant(u"10"_s));
    // A section name with a slash reads back as a nested key path.
    QCOMPARE(StoredValue(StorePath(), u"DispatchGrids/Pending/Layout"_s), QVariant(u"abc"_s));
}

// Files edited by hand: Windows line ends, comments, stray lines and a "%" of their own.
void TestSettings::handEditsRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<int>("frequency");

    // Where [Dispatch] is missing, Frequency reads as its default 20000; the first row gives 900.
    QTest::newRow("Windows line ends")
        << u"[Database Settings]\r\nConnection=Main\r\n[Dispatch]\r\nFrequency=900\r\n"_s
        << u"Main"_s << 900;
    QTest::newRow("comments and stray lines")
        << u"# kivo\n[Database Settings]\n; old\nnonsense\nConnection=Main\n"_s << u"Main"_s
        << 20000;
    // A "%" not followed by two hex digits is kept as written. "%3D" and "%0A" are decoded to "="
    // and a line break.
    QTest::newRow("stray percent")
        << u"[Database Settings]\nConnection=100% %zz %4\n"_s << u"100% %zz %4"_s << 20000;
    QTest::newRow("escaped") << u"[Database Settings]\nConnection=a%3Db%0Ac\n"_s << u"a=b\nc"_s
                             << 20000;
}

void TestSettings::handEditsRead()
{
    QFETCH(QString, text);
    QFETCH(QString, connection);
    QFETCH(int, frequency);
    WriteFileText(StorePath(), text);
    TSettings settings(StorePath());
    settings.Read();
    QCOMPARE(settings.DatabaseSettings().Connection, connection);
    QCOMPARE(settings.DispatchSettings().Frequency, frequency);
}

void TestSettings::unreadableStoreThrows()
{
    // The store path is the temporary folder itself, which cannot be read as a file, so Read
    // throws std::runtime_error.
    TSettings settings(FDir.path());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings.Read());
}

void TestSettings::unwritableStoreThrows()
{
    // A file where the store's folder would have to be.
    WriteFileText(FDir.filePath(u"blocker"_s), u"x"_s);
    TSettings settings(FDir.filePath(u"blocker/Kivo.ini"_s));
    // Read succeeds because a missing file just gives defaults; the failure comes only when Write
    // tries to create the folder.
    settings.Read();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings.Write());
}

void TestSettings::colours_data()
{
    QTest::addColumn<int>("bgr");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("blue") << 16711680 << QColor(Qt::blue);
    QTest::newRow("red") << 255 << QColor(Qt::red);
    // 0x00332211 holds blue 0x33 in the high byte, green 0x22 in the middle and red 0x11 in the
    // low byte.
    QTest::newRow("mixed") << 0x00332211 << QColor(0x11, 0x22, 0x33);
}

void TestSettings::colours()
{
    QFETCH(int, bgr);
    QFETCH(QColor, colour);
    QCOMPARE(ColourFromBgr(bgr), colour);
    // Both directions are checked, so the two conversions must be exact inverses for these values.
    QCOMPARE(BgrFromColour(colour), bgr);
}

// No GUI application object is needed; the moc include supplies the Q_OBJECT code for the class
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
