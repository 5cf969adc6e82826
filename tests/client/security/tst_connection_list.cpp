/*
 * Unit tests for the connection list and its host/port helpers. Each `_data` slot builds a table
 * of input rows and expected results, and the matching slot fetches one row, runs the code under
 * test and compares the outcome. Entries are turned into pipe-joined strings by the local
 * `Describe` helpers, so a failing compare prints every field at once. File tests write into one
 * temporary directory that lives as long as the test object. Together the rows fix the parsing
 * rules: fields are split on commas and kept untrimmed, lines without a comma are dropped, an
 * empty or unparsable port becomes 9000, and names match exactly.
 */
#include "client/security/ConnectionList.h"
#include "client/security/HostPort.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Formats one entry. The TLS suffix appears only when `Tls` is set or a `CaFile` is present, so a
// plain entry with no authority reads as four fields. Example: `Tls` false with `CaFile` "x" gives
// "Name|Host|Port|Reserved|plain|x".
QString Describe(const TConnection& entry)
{
    // Name and Host fill %1 and %2 in one pass. Each later `arg` fills the lowest remaining
    // marker, so Port lands in %3 and Reserved in %4.
    const QString text =
        u"%1|%2|%3|%4"_s.arg(entry.Name, entry.Host).arg(entry.Port).arg(entry.Reserved);
    if (!entry.Tls && entry.CaFile.isEmpty())
        return text;
    return text + u"|%1|%2"_s.arg(entry.Tls ? u"tls"_s : u"plain"_s, entry.CaFile);
}

// Entries as "Name|Host|Port|Reserved[|tls|CaFile]", so that a mismatch shows every field.
QStringList Describe(const QList<TConnection>& entries)
{
    QStringList lines;
    // Order is kept, so comparing these lists also checks the order of the entries.
    for (const TConnection& entry : entries)
        lines.append(Describe(entry));
    return lines;
}

} // namespace

class TestConnectionList : public QObject {
    Q_OBJECT

private slots:
    void addFromLine_data();
    void addFromLine();
    void loadFromFile();
    void loadReplacesEntries();
    void missingFile();
    void unreadableFileThrows();
    void find_data();
    void find();
    void servers_data();
    void servers();
    void splitHostPort_data();
    void splitHostPort();
    void portFromText_data();
    void portFromText();

private:
    // Shared by every slot, so each test writes under its own file name, and the missing-file test
    // relies on its name never being written.
    QTemporaryDir FDir;
};

// Each row pairs one raw line with the entries it should yield; an empty list means the line is
// refused. Only the tls marker is trimmed and matched case-insensitively; every other field is
// stored exactly as written.
void TestConnectionList::addFromLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("all four fields") << u"Head office,10.0.0.5,9010,spare"_s
                                     << QStringList{u"Head office|10.0.0.5|9010|spare"_s};
    // A missing port falls back to 9000, and a missing Reserved field stays empty.
    QTest::newRow("name and host only")
        << u"Test,127.0.0.1"_s << QStringList{u"Test|127.0.0.1|9000|"_s};
    // Without a comma nothing is added, and the empty line is no exception.
    QTest::newRow("empty line") << QString() << QStringList();
    QTest::newRow("no comma") << u"Backup"_s << QStringList();
    QTest::newRow("nothing trimmed")
        << u" Main , host ,9010, spare "_s << QStringList{u" Main | host |9010| spare "_s};
    QTest::newRow("empty port") << u"Main,host,"_s << QStringList{u"Main|host|9000|"_s};
    QTest::newRow("port not a number") << u"Main,host,90x0"_s << QStringList{u"Main|host|9000|"_s};
    // This value is far beyond the port range and also beyond int, yet it falls back to 9000.
    QTest::newRow("port too large")
        << u"Main,host,99999999999"_s << QStringList{u"Main|host|9000|"_s};
    // The fifth field is not the tls marker, so the entry stays plain with no authority and
    // `Describe` shows four fields.
    QTest::newRow("fields past the fourth dropped")
        << u"Main,host,9010,spare,more"_s << QStringList{u"Main|host|9010|spare"_s};
    QTest::newRow("empty host") << u"Main,"_s << QStringList{u"Main||9000|"_s};
    // Commas alone are enough for an entry: every field is empty and the port takes its default.
    QTest::newRow("only commas") << u",,,"_s << QStringList{u"||9000|"_s};
    QTest::newRow("tls") << u"Main,kivo.example,9443,,tls"_s
                         << QStringList{u"Main|kivo.example|9443||tls|"_s};
    QTest::newRow("tls with its authority, spaced")
        << u"Main,kivo.example,9443,spare, TLS , /etc/kivo/ca.pem"_s
        << QStringList{u"Main|kivo.example|9443|spare|tls|/etc/kivo/ca.pem"_s};
    // The authority field is stored even when the fifth field leaves the entry plain.
    QTest::newRow("an authority without tls stays plain")
        << u"Main,host,9010,,plain,/etc/kivo/ca.pem"_s
        << QStringList{u"Main|host|9010||plain|/etc/kivo/ca.pem"_s};
    // A colon in the host field is not split here, so the port keeps its default.
    QTest::newRow("colon kept in host")
        << u"Main,host:9100"_s << QStringList{u"Main|host:9100|9000|"_s};
}

// A fresh list for each row, so only this line's entries are compared.
void TestConnectionList::addFromLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, entries);
    TConnectionList list;
    list.AddFromLine(line);
    QCOMPARE(Describe(list.Items()), entries);
}

// The file mixes CRLF and LF line ends, an empty line, a line with no comma, a repeated name, and
// a UTF-8 name on a last line with no line end.
void TestConnectionList::loadFromFile()
{
    const QString fileName = FDir.filePath(u"connection.dat"_s);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Main,10.0.0.5,9010,spare\r\n"
               "\r\n"
               "Backup\r\n"
               "Test,127.0.0.1\r\n"
               "Main,10.0.0.6,9020\n"
               "Z\xc3\xbcrich,zh.example,9030");
    file.close();

    TConnectionList list;
    QVERIFY(list.LoadFromFile(fileName));
    // If the carriage returns were kept they would end up in "spare" and in the second port, so
    // this compare also checks that line ends are stripped; bad lines are skipped and duplicates
    // stay in file order.
    QCOMPARE(Describe(list.Items()),
             (QStringList{u"Main|10.0.0.5|9010|spare"_s, u"Test|127.0.0.1|9000|"_s,
                          u"Main|10.0.0.6|9020|"_s, u"Zürich|zh.example|9030|"_s}));
    // Names lists every entry, duplicates included, in the same order as Items.
    QCOMPARE(list.Names(), (QStringList{u"Main"_s, u"Test"_s, u"Main"_s, u"Zürich"_s}));
}

// The entry added before loading must be gone afterwards, so a load replaces the list rather than
// appending to it.
void TestConnectionList::loadReplacesEntries()
{
    const QString fileName = FDir.filePath(u"one.dat"_s);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("One,host\n");
    file.close();

    TConnectionList list;
    list.AddFromLine(u"Old,host"_s);
    QVERIFY(list.LoadFromFile(fileName));
    QCOMPARE(list.Names(), QStringList{u"One"_s});
}

void TestConnectionList::missingFile()
{
    TConnectionList list;
    list.AddFromLine(u"Old,host"_s);
    // A missing file returns false and still leaves the list empty, not with the old entry.
    QVERIFY(!list.LoadFromFile(FDir.filePath(u"missing.dat"_s)));
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.Names(), QStringList());
}

void TestConnectionList::unreadableFileThrows()
{
    // A folder of that name exists but is no file to read.
    TConnectionList list;
    // A path that cannot be read throws, unlike a missing file, which only returns false.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, list.LoadFromFile(FDir.path()));
}

// The list holds two entries named Main, and Find must return the one added first; matching takes
// case and spaces into account.
void TestConnectionList::find_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");

    QTest::newRow("first of two with the name") << u"Main"_s << u"Main|10.0.0.5|9010|"_s;
    QTest::newRow("case counts") << u"main"_s << QString();
    QTest::newRow("spaces count") << u"Main "_s << QString();
    QTest::newRow("unknown") << u"Other"_s << QString();
    // ",anon" gives an entry with an empty name, and an empty query finds it; an empty name is not
    // treated as "no name".
    QTest::newRow("empty name of an entry") << QString() << u"|anon|9000|"_s;
}

void TestConnectionList::find()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    TConnectionList list;
    for (const QString& line :
         {u"Test,127.0.0.1"_s, u"Main,10.0.0.5,9010"_s, u"Main,10.0.0.6,9020"_s, u",anon"_s})
        list.AddFromLine(line);

    const TConnection* entry = list.Find(name);
    // Find returns null when nothing matches; the null case is mapped to an empty string so it can
    // be compared with the rows.
    QCOMPARE(entry ? Describe(*entry) : QString(), found);
}

// Servers returns every entry whose name matches exactly, in insertion order. "Office " with a
// trailing space is a name of its own.
void TestConnectionList::servers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("servers");

    // The third Office line has an empty port, so it gets 9000 and keeps "spare".
    QTest::newRow("every line of the name, in file order")
        << u"Office"_s
        << QStringList{u"Office|kivo1.example|9000|"_s,
                       u"Office|kivo2.example|9100||tls|/etc/kivo/ca.pem"_s,
                       u"Office|10.0.0.7|9000|spare"_s};
    QTest::newRow("one line") << u"Test"_s << QStringList{u"Test|127.0.0.1|9000|"_s};
    QTest::newRow("case counts") << u"office"_s << QStringList();
    QTest::newRow("spaces count") << u"Office "_s << QStringList{u"Office |kivo9.example|9000|"_s};
    QTest::newRow("unknown") << u"Other"_s << QStringList();
}

void TestConnectionList::servers()
{
    QFETCH(QString, name);
    QFETCH(QStringList, servers);
    TConnectionList list;
    for (const QString& line : {u"Office,kivo1.example,9000"_s, u"Test,127.0.0.1"_s,
                                u"Office,kivo2.example,9100,,tls,/etc/kivo/ca.pem"_s,
                                u"Office ,kivo9.example"_s, u"Office,10.0.0.7,,spare"_s})
        list.AddFromLine(line);

    QCOMPARE(Describe(list.Servers(name)), servers);
    const TConnection* first = list.Find(name);
    // Find must agree with the first entry of Servers; `value(0)` yields an empty string for no
    // match, just as a null Find does.
    QCOMPARE(first ? Describe(*first) : QString(), servers.value(0));
}

// SplitHostPort cuts the text at the first colon, leaving the host in the text and the rest in the
// port text. Without a colon the port text is left untouched. The port text is not checked for
// digits.
void TestConnectionList::splitHostPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");

    QTest::newRow("host and port") << u"server:9100"_s << u"server"_s << u"9100"_s;
    QTest::newRow("no colon") << u"server"_s << u"server"_s << u"9000"_s;
    QTest::newRow("colon and a word") << u"server:abc"_s << u"server"_s << u"abc"_s;
    QTest::newRow("colon at the end") << u"server:"_s << u"server"_s << QString();
    QTest::newRow("first colon splits") << u"a:b:c"_s << u"a"_s << u"b:c"_s;
    QTest::newRow("port only") << u":9100"_s << QString() << u"9100"_s;
    QTest::newRow("empty") << QString() << QString() << u"9000"_s;
}

void TestConnectionList::splitHostPort()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(QString, port);
    // The preset shows through in the no-colon rows, which proves SplitHostPort does not write the
    // port text in that case.
    QString portText = u"9000"_s;
    SplitHostPort(&text, &portText);
    QCOMPARE(text, host);
    QCOMPARE(portText, port);
}

// Digits give their value and anything else gives 9000. Zero counts as a number, so the default
// comes only from text that cannot be parsed.
void TestConnectionList::portFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");

    QTest::newRow("number") << u"9100"_s << 9100;
    QTest::newRow("word") << u"abc"_s << 9000;
    QTest::newRow("empty") << QString() << 9000;
    // "b:c" is what SplitHostPort leaves for "a:b:c", and it falls back to the default.
    QTest::newRow("rest of a second colon") << u"b:c"_s << 9000;
    QTest::newRow("zero is a number") << u"0"_s << 0;
}

void TestConnectionList::portFromText()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(PortFromText(text), port);
}

// These tests use no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestConnectionList)
#include "tst_connection_list.moc"
