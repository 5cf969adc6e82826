// The update check against a local HTTP server: reading the information page, comparing the
// versions, downloading the setup program, checking its digest and starting it.

#include "client/framework/Settings.h"
#include "client/shell/CheckUpdate.h"
#include "client/shell/UpdateInfo.h"
#include "client/shell/UpdateInfoViewer.h"
#include "tests/client/shell/TestHttpServer.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Time limit for waiting on Finished and for the setup script's marker file.
constexpr int WaitMs = 30000;
// UpdateQuestion spells out this same version in its text, so the two must change together.
const QString RunningVersion = u"2.3.0.13"_s;
const QString PagePath = u"/kivo/update.html"_s;
const QString SetupPath = u"/kivo/setup.sh"_s;
// Writes its second argument into the file named by its first.
const QByteArray SetupScript = "#!/bin/sh\nprintf '%s' \"$2\" > \"$1\"\n";

// Matching serves the real digest of SetupScript; Differing alters its first four hex digits.
enum class TDigest { Matching, Differing };
// ReadOk and ReadCancelled choose which viewer button the scripted answer presses after saying Yes
// to the information question.
enum class TInfoFile { NotRead, ReadOk, ReadCancelled };

// Each field becomes a META value on the served page; PageText leaves out any field that is empty.
struct TPage {
    QString Version;
    QString Download = SetupPath;
    QString RunParameters;
    QString SHA256;
};

// 64 hex digits, the length of a SHA-256 digest, so the page carries a checksum. Tests that
// download put the real digest in its place.
TPage Offering(const QString& version)
{
    TPage page;
    page.Version = version;
    page.SHA256 = QString(64, u'a');
    return page;
}

// Lines are joined with CRLF. Values go in without escaping, and empty ones are skipped, so
// clearing SHA256 removes the mxSHA256 tag entirely.
QByteArray PageText(const TPage& page)
{
    QStringList lines{u"<HTML><HEAD>"_s};
    const QList<std::pair<QString, QString>> values{
        {u"mxProduct"_s, u"Kivo"_s},         {u"mxVersion"_s, page.Version},
        {u"mxAuthor"_s, u"Kivo Couriers"_s}, {u"mxEmail"_s, u"updates@kivo.example"_s},
        {u"mxDownload"_s, page.Download},    {u"mxRunParameters"_s, page.RunParameters},
        {u"mxSHA256"_s, page.SHA256}};
    for (const auto& [name, value] : values) {
        if (!value.isEmpty())
            lines.append(uR"(<META NAME="%1" CONTENT="%2">)"_s.arg(name, value));
    }
    lines.append(u"</HEAD><BODY>What is new.</BODY></HTML>"_s);
    return lines.join(u"\r\n"_s).toUtf8();
}

// The exact yes/no question the scripted prompts must see before an offer is answered.
QString UpdateQuestion(const QString& available)
{
    return u"You are using version 2.3.0.13, but version "_s + available +
           u" is available to download.\r\nDo you want to update your application now?"_s;
}

// Returns an empty array when the file cannot be opened, so a marker that was never written
// compares unequal to the expected text.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A QVERIFY failure here returns from this helper only, not from the calling test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The update window over scripted prompts and its own settings, running as 2.3.0.13 and
// saving into a folder of its own.
struct TUpdateRun {
    // The settings are not Read; only the update location is set in memory. Prompts is declared
    // before Settings and Form, so it is built first and destroyed after the form that refers to
    // it.
    TUpdateRun(const QTemporaryDir& folder, const QString& location)
        : Settings(folder.filePath(u"Kivo.ini"_s))
    {
        Settings.DatabaseSettings().UpdateLocation = location;
        Form = std::make_unique<TCheckUpdateForm>(Settings, Prompts);
        Form->SetRunningVersion(RunningVersion);
        Form->SetDownloadFolder(folder.path());
        // The end-program hook counts its calls instead of ending the test process.
        Form->SetEndProgram([this] { ++EndCalls; });
    }

    // Starts a check and waits for its end.
    bool Check(bool silent)
    {
        // The spy is attached before Start because Finished can be emitted inside Start itself, as
        // with an empty location; count() covers that case, and wait() covers a later emission.
        QSignalSpy finished(Form.get(), &TCheckUpdateForm::Finished);
        Form->Start(silent);
        return finished.count() == 1 || finished.wait(WaitMs);
    }

    TScriptedPrompts Prompts;
    TSettings Settings;
    std::unique_ptr<TCheckUpdateForm> Form;
    int EndCalls = 0;
};

} // namespace

// Registers both enums so the data tables can have columns of these types.
Q_DECLARE_METATYPE(TDigest)
Q_DECLARE_METATYPE(TInfoFile)

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void init();

    void isNewerVersion_data();
    void isNewerVersion();
    void parsePage_data();
    void parsePage();
    void versions_data();
    void versions();
    void download_data();
    void download();
    void downloadErrorLeavesTheWindowOpen();
    void pageWithoutChecksumOffersNothing_data();
    void pageWithoutChecksumOffersNothing();
    void unreadablePage_data();
    void unreadablePage();
    void menuStartDuringSilentCheckReports();

private:
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TTestHttpServer> FHttp;
};

// Every test gets its own server and folder, so the request list starts empty.
void TestUpdateCheck::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FFolder->isValid());
    FHttp = std::make_unique<TTestHttpServer>();
    QVERIFY(FHttp->Listen());
}

void TestUpdateCheck::isNewerVersion_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("available");
    QTest::addColumn<bool>("newer");

    QTest::newRow("later build") << u"2.3.0.13"_s << u"2.3.0.14"_s << true;
    QTest::newRow("earlier build") << u"2.3.0.13"_s << u"2.3.0.9"_s << false;
    QTest::newRow("numbers, not text") << u"2.3.0.13"_s << u"2.10.0.0"_s << true;
    QTest::newRow("same") << u"2.3.0.13"_s << u"2.3.0.13"_s << false;
    QTest::newRow("older major, newer minor") << u"2.3.0.13"_s << u"1.9.9.99"_s << false;
    QTest::newRow("missing parts count as 0") << u"2.3.0.13"_s << u"2.3"_s << false;
    QTest::newRow("only the running parts count") << u"1.0"_s << u"1.0.5"_s << false;
    QTest::newRow("longer running") << u"1.0.0.0"_s << u"1.0.0.0.7"_s << false;
    QTest::newRow("text part counts as 0") << u"2.3.0.13"_s << u"2.x.0.20"_s << false;
    QTest::newRow("spaces around parts") << u"2.3.0.13"_s << u" 2.3.1.0 "_s << true;
}

void TestUpdateCheck::isNewerVersion()
{
    QFETCH(QString, running);
    QFETCH(QString, available);
    QFETCH(bool, newer);
    QCOMPARE(IsNewerVersion(running, available), newer);
}

void TestUpdateCheck::parsePage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("values");

    const QByteArray full = R"(<META NAME="mxProduct" CONTENT="Kivo">
<META NAME="mxVersion" CONTENT="2.3.0.14">
<META NAME="mxAuthor" CONTENT="Kivo Couriers">
<META NAME="mxEmail" CONTENT="updates@kivo.example">
<META NAME="mxDownload" CONTENT="http://host/setup.exe">
<META NAME="mxClientSideName" CONTENT="setup.exe">
<META NAME="mxRedirection" CONTENT="http://other/update.html">
<META NAME="mxRunParameters" CONTENT="/S /D=&quot;x&quot;">
<META NAME="mxSHA256" CONTENT=" ABCDEF0123 ">)";
    QTest::newRow("every value") << full << true
                                 << QStringList{u"Kivo"_s,
                                                u"2.3.0.14"_s,
                                                u"Kivo Couriers"_s,
                                                u"updates@kivo.example"_s,
                                                u"http://host/setup.exe"_s,
                                                u"setup.exe"_s,
                                                u"http://other/update.html"_s,
                                                u"/S /D=&quot;x&quot;"_s,
                                                u"ABCDEF0123"_s};
    QTest::newRow("version only, lines ending CRLF")
        << QByteArray("<HTML>\r\n<META NAME=\"mxVersion\" CONTENT=\"3.0\">\r\n</HTML>\r\n") << true
        << QStringList{{}, u"3.0"_s, {}, {}, {}, {}, {}, {}, {}};
    // A value runs to the last quote before the tag's end, so inner quotes stay part of it.
    QTest::newRow("quotes inside a value")
        << QByteArray(R"(<META NAME="mxVersion" CONTENT="3.0">
<META NAME="mxRunParameters" CONTENT="/S "C:\Program Files\Kivo"">)")
        << true
        << QStringList{{}, u"3.0"_s, {}, {}, {}, {}, {}, u"/S \"C:\\Program Files\\Kivo\""_s, {}};
    QTest::newRow("lower-case words are not read")
        << QByteArray(R"(<meta name="mxVersion" content="3.0">)") << false << QStringList();
    QTest::newRow("no version") << QByteArray(R"(<META NAME="mxProduct" CONTENT="Kivo">)") << false
                                << QStringList();
    QTest::newRow("empty version")
        << QByteArray(R"(<META NAME="mxVersion" CONTENT="">)") << false << QStringList();
    QTest::newRow("not a page") << QByteArray("404 Not Found") << false << QStringList();
}

void TestUpdateCheck::parsePage()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, valid);
    QFETCH(QStringList, values);
    // The expected result is empty whenever there is no upper-case tag carrying a non-empty
    // mxVersion.
    const std::optional<TUpdateInfo> info = TUpdateInfo::Parse(page);
    QCOMPARE(info.has_value(), valid);
    if (!info)
        return;
    const QStringList found{info->Product,     info->Version,       info->Author,
                            info->Email,       info->Download,      info->ClientSideName,
                            info->Redirection, info->RunParameters, info->SHA256};
    QCOMPARE(found, values);
}

void TestUpdateCheck::versions_data()
{
    QTest::addColumn<QString>("available");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("offered");

    QTest::newRow("later build, menu") << u"2.3.0.14"_s << false << true;
    QTest::newRow("later build, silent") << u"2.3.0.14"_s << true << true;
    QTest::newRow("earlier build, menu") << u"2.3.0.9"_s << false << false;
    QTest::newRow("earlier build, silent") << u"2.3.0.9"_s << true << false;
    QTest::newRow("2.10 is later than 2.3, menu") << u"2.10.0.0"_s << false << true;
    QTest::newRow("same version, menu") << u"2.3.0.13"_s << false << false;
    QTest::newRow("same version, silent") << u"2.3.0.13"_s << true << false;
}

void TestUpdateCheck::versions()
{
    QFETCH(QString, available);
    QFETCH(bool, silent);
    QFETCH(bool, offered);
    // When an update is offered, the scripted No declines it, so nothing downloads. A menu check
    // with nothing newer expects the latest-version notice; a silent one expects no prompt.
    FHttp->Serve(PagePath, PageText(Offering(available)));
    TUpdateRun run(*FFolder, FHttp->Url(PagePath));
    if (offered)
        run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No, UpdateQuestion(available));
    else if (!silent)
        run.Prompts.Expect(TPromptKind::Information, u"You have the latest version available."_s);

    QVERIFY(run.Check(silent));
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QCOMPARE(run.Prompts.Shown().size(), offered || !silent ? 1 : 0);
    const TCheckUpdateForm& form = *run.Form;
    // After the check the window is hidden and idle, but its labels still hold the page's values
    // and the running version.
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Busy());
    QCOMPARE(form.lbl_ProductName->text(), u"Kivo"_s);
    QCOMPARE(form.lbl_YourVersion->text(), RunningVersion);
    QCOMPARE(form.lbl_WebVersion->text(), available);
    QCOMPARE(form.lbl_Author->text(), u"Kivo Couriers"_s);
    QCOMPARE(form.lbl_Email->text(), u"updates@kivo.example"_s);
    // Only the information page is fetched when no download is accepted.
    QCOMPARE(FHttp->Requests(), QStringList{PagePath});
    QCOMPARE(run.EndCalls, 0);
}

void TestUpdateCheck::download_data()
{
    QTest::addColumn<TDigest>("digest");
    QTest::addColumn<TInfoFile>("infoFile");
    QTest::addColumn<bool>("started");

    QTest::newRow("matching digest runs the setup")
        << TDigest::Matching << TInfoFile::NotRead << true;
    QTest::newRow("information read first") << TDigest::Matching << TInfoFile::ReadOk << true;
    QTest::newRow("information viewer cancelled")
        << TDigest::Matching << TInfoFile::ReadCancelled << false;
    QTest::newRow("differing digest is deleted")
        << TDigest::Differing << TInfoFile::NotRead << false;
}

void TestUpdateCheck::download()
{
    QFETCH(TDigest, digest);
    QFETCH(TInfoFile, infoFile);
    QFETCH(bool, started);
    // The space in the name checks that the quoted run parameters reach the script as single
    // arguments.
    const QString marker = FFolder->filePath(u"marker file.txt"_s);
    // The Matching row uses the upper-case hex digest while the downloaded bytes hash to
    // lower-case, so the digests must compare without regard to case.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(SetupScript, QCryptographicHash::Sha256).toHex());
    const QMap<TDigest, QString> digests{
        {TDigest::Matching, hash.toUpper()},
        {TDigest::Differing, QString(hash).replace(0, 4, u"0000"_s)}};
    TPage page = Offering(u"2.3.0.14"_s);
    // The script writes its second argument into the file named by its first, so the marker shows
    // that the setup ran with these parameters.
    page.RunParameters = u"\"%1\" \"second argument\""_s.arg(marker);
    page.SHA256 = digests.value(digest);
    FHttp->Serve(PagePath, PageText(page));
    FHttp->Serve(SetupPath, SetupScript);
    TUpdateRun run(*FFolder, FHttp->Url(PagePath));
    // The download is saved under this fixed name in the download folder, whatever the name of the
    // served file.
    const QString setupFile = FFolder->filePath(u"zazuduved.exe"_s);
    QCOMPARE(run.Form->SetupFilePath(), setupFile);
    // An earlier download is overwritten.
    WriteFile(setupFile, "stale");

    // Answers are used in order: Yes to the update, then No or Yes to reading the information
    // file.
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                       UpdateQuestion(u"2.3.0.14"_s));
    run.Prompts.Answer(TPromptKind::ConfirmYesNo,
                       infoFile == TInfoFile::NotRead ? TPromptAnswer::No : TPromptAnswer::Yes,
                       u"Would you like to read the information file?"_s);
    QString viewed;
    bool viewedReadOnly = false;
    if (infoFile != TInfoFile::NotRead) {
        // The viewer must show the raw page text read-only; Cancel there stops the update before
        // any download.
        run.Prompts.AnswerDialog<TUpdateInfoViewer>([&](TUpdateInfoViewer& viewer) {
            viewed = viewer.edInfo->toPlainText();
            viewedReadOnly = viewer.edInfo->isReadOnly();
            (infoFile == TInfoFile::ReadOk ? viewer.OKBtn : viewer.CancelBtn)->click();
            return viewer.result();
        });
    }
    const bool downloads = infoFile != TInfoFile::ReadCancelled;
    // A mismatch is reported with the setup file's path and the file is deleted.
    if (downloads && !started) {
        run.Prompts.Expect(
            TPromptKind::Error,
            u"The downloaded file %1 does not match the published checksum and has been deleted."_s
                .arg(setupFile));
    }

    QVERIFY(run.Check(false));
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    if (infoFile != TInfoFile::NotRead) {
        QVERIFY(viewedReadOnly);
        QVERIFY(viewed.contains(u"<META NAME=\"mxVersion\" CONTENT=\"2.3.0.14\">"_s));
    }
    QVERIFY(!run.Form->isVisible());
    const QStringList requested =
        downloads ? QStringList{PagePath, SetupPath} : QStringList{PagePath};
    QCOMPARE(FHttp->Requests(), requested);
    if (downloads) {
        // The progress bar ends with both its maximum and its value equal to the script's byte
        // count.
        QCOMPARE(run.Form->lbl_File->text(), u"Downloading file setup.sh"_s);
        QCOMPARE(run.Form->ProgressBar->maximum(), SetupScript.size());
        QCOMPARE(run.Form->ProgressBar->value(), SetupScript.size());
    }
    // The end-program hook is called once, and only when the setup was started.
    QCOMPARE(run.EndCalls, started ? 1 : 0);
    if (started) {
        QCOMPARE(FileBytes(setupFile), SetupScript);
        // The setup runs on its own, so the marker is polled until it appears or WaitMs passes.
        QTRY_VERIFY_WITH_TIMEOUT(FileBytes(marker) == "second argument", WaitMs);
    } else {
        // A mismatched download is deleted. When nothing downloads, the stale file written earlier
        // stays, so it exists exactly when there was no download.
        QCOMPARE(QFile::exists(setupFile), !downloads);
        QVERIFY(!QFile::exists(marker));
    }
}

// The server has nothing at missing.sh. No error prompt is scripted, and only the two questions
// are shown, while the window stays open with its labels until Exit hides it.
void TestUpdateCheck::downloadErrorLeavesTheWindowOpen()
{
    TPage page = Offering(u"2.3.0.14"_s);
    page.Download = u"/kivo/missing.sh"_s;
    FHttp->Serve(PagePath, PageText(page));
    TUpdateRun run(*FFolder, FHttp->Url(PagePath));
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                       UpdateQuestion(u"2.3.0.14"_s));
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No,
                       u"Would you like to read the information file?"_s);

    QVERIFY(run.Check(false));
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QCOMPARE(run.Prompts.Shown().size(), 2);
    QVERIFY(run.Form->isVisible());
    QCOMPARE(run.Form->lbl_File->text(), u"Downloading file missing.sh"_s);
    QCOMPARE(run.Form->lbl_WebVersion->text(), u"2.3.0.14"_s);
    QVERIFY(!QFile::exists(run.Form->SetupFilePath()));
    QCOMPARE(FHttp->Requests(), (QStringList{PagePath, u"/kivo/missing.sh"_s}));
    QCOMPARE(run.EndCalls, 0);
    run.Form->btn_Exit->click();
    QVERIFY(!run.Form->isVisible());
}

// An empty message means no prompt is expected; silent checks never prompt here. A %1 in the
// message is filled with the location.
void TestUpdateCheck::unreadablePage_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("message");

    const QString unreadable = u"The update information could not be read from %1."_s;
    QTest::newRow("nothing listening, silent") << u"unreachable"_s << true << QString();
    QTest::newRow("nothing listening, menu") << u"unreachable"_s << false << unreadable;
    QTest::newRow("malformed page, silent") << u"malformed"_s << true << QString();
    QTest::newRow("malformed page, menu") << u"malformed"_s << false << unreadable;
    QTest::newRow("no such page, menu") << u"missing"_s << false << unreadable;
    QTest::newRow("no location, silent") << u"empty"_s << true << QString();
    QTest::newRow("no location, menu")
        << u"empty"_s << false << u"No update location has been set in the options."_s;
}

void TestUpdateCheck::pageWithoutChecksumOffersNothing_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("silent") << true;
    QTest::newRow("menu") << false;
}

// The cleared digest removes the mxSHA256 tag. A menu check reports this, a silent one stays
// quiet, and neither fetches the setup or ends the program.
void TestUpdateCheck::pageWithoutChecksumOffersNothing()
{
    QFETCH(bool, silent);
    TPage page = Offering(u"2.3.0.14"_s);
    page.SHA256.clear();
    FHttp->Serve(PagePath, PageText(page));
    TUpdateRun run(*FFolder, FHttp->Url(PagePath));
    if (!silent)
        run.Prompts.Expect(TPromptKind::Error,
                           u"The update information at %1 publishes no checksum for the setup "
                           "file, so the update cannot be installed."_s.arg(FHttp->Url(PagePath)));

    QVERIFY(run.Check(silent));
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QCOMPARE(run.Prompts.Shown().size(), silent ? 0 : 1);
    QCOMPARE(FHttp->Requests(), QStringList{PagePath});
    QCOMPARE(run.EndCalls, 0);
}

void TestUpdateCheck::unreadablePage()
{
    QFETCH(QString, where);
    QFETCH(bool, silent);
    QFETCH(QString, message);
    // This page has no version tag, so it fails to parse and serves as the malformed case.
    FHttp->Serve(PagePath, "<HTML><BODY>Moved elsewhere</BODY></HTML>");
    const QMap<QString, QString> locations{{u"unreachable"_s, TTestHttpServer::UnreachableUrl()},
                                           {u"malformed"_s, FHttp->Url(PagePath)},
                                           {u"missing"_s, FHttp->Url(u"/nothing.html"_s)},
                                           {u"empty"_s, QString()}};
    const QString location = locations.value(where);
    TUpdateRun run(*FFolder, location);
    if (!message.isEmpty())
        run.Prompts.Expect(TPromptKind::Error,
                           message.contains(u"%1"_s) ? message.arg(location) : message);

    QVERIFY(run.Check(silent));
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QCOMPARE(run.Prompts.Shown().size(), message.isEmpty() ? 0 : 1);
    QVERIFY(!run.Form->isVisible());
    QVERIFY(!run.Form->Busy());
}

// A menu Start during a silent check sends no second request and raises no second Finished, yet
// the check now reports its result, so the latest-version notice appears.
void TestUpdateCheck::menuStartDuringSilentCheckReports()
{
    FHttp->Serve(PagePath, PageText(Offering(RunningVersion)));
    TUpdateRun run(*FFolder, FHttp->Url(PagePath));
    run.Prompts.Expect(TPromptKind::Information, u"You have the latest version available."_s);
    QSignalSpy finished(run.Form.get(), &TCheckUpdateForm::Finished);
    run.Form->Start(true);
    QVERIFY(run.Form->Busy());
    run.Form->Start(false);
    QVERIFY(finished.wait(WaitMs));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QCOMPARE(FHttp->Requests(), QStringList{PagePath});
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
