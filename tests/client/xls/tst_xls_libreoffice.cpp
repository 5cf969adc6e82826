// LibreOffice as the independent reader: the same small sheet written as .xls, .xlsx and .csv,
// converted by soffice to CSV and compared cell by cell with what was written. LibreOffice
// reports success even for files it cannot read, so only its output counts.
#include "client/xls/SpreadsheetWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

using TGrid = QList<QStringList>;

namespace {

// Text, integers, money, dark red cells, non-Latin-1 text, a comma and quotes, a gap row
// (row 1) and a gap column (column 1 of rows 2 and 3).
void WriteSample(TSpreadsheetWriter& writer, const QString& fileName)
{
    writer.Open(fileName, u"Kivo Analysis"_s);
    writer.SetColumnWidth(0, 25);
    writer.WriteText(0, 0, u"Zürich, Bahnhofstraße 1"_s, TCellFormat::Plain);
    writer.WriteNumber(0, 1, 12, TCellFormat::Plain);
    writer.WriteNumber(0, 2, 1234.5, TCellFormat::Currency);
    writer.WriteText(0, 3, u"Jobs \"A\""_s, TCellFormat::Plain);
    writer.WriteText(2, 0, u"Łódź"_s, TCellFormat::PlainDarkRed);
    writer.WriteNumber(2, 2, -7.25, TCellFormat::CurrencyDarkRed);
    writer.WriteNumber(2, 3, 15, TCellFormat::PlainDarkRed);
    writer.WriteText(3, 0, u"Total"_s, TCellFormat::Plain);
    writer.WriteNumber(3, 2, 1227.25, TCellFormat::Currency);
    writer.WriteNumber(3, 3, 0.5, TCellFormat::Plain);
    writer.Close();
}

// The sheet as LibreOffice shows it: a spreadsheet file keeps the currency format; the CSV
// file holds plain numbers, which LibreOffice reads back as numbers in its standard format.
TGrid Expected(TSpreadsheetType type)
{
    const bool formatted = type != TSpreadsheetType::Csv;
    return {
        {u"Zürich, Bahnhofstraße 1"_s, u"12"_s, formatted ? u"$1,234.50"_s : u"1234.5"_s,
         u"Jobs \"A\""_s},
        {},
        {u"Łódź"_s, QString(), formatted ? u"-$7.25"_s : u"-7.25"_s, u"15"_s},
        {u"Total"_s, QString(), formatted ? u"$1,227.25"_s : u"1227.25"_s, u"0.5"_s},
    };
}

// CSV as LibreOffice writes it, without the trailing empty cells and rows that only show
// the used area.
TGrid ParseCsv(const QString& text)
{
    TGrid grid;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            row.append(field);
            field.clear();
            grid.append(row);
            row.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        grid.append(row);
    }
    for (QStringList& r : grid)
        while (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
    while (!grid.isEmpty() && grid.last().isEmpty())
        grid.removeLast();
    return grid;
}

} // namespace

class TestXlsLibreOffice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readBack_data();
    void readBack();
    void fontsAndColours_data();
    void fontsAndColours();

private:
    // Converts the files to CSV in `outDir`; false with the reason in `failure`.
    bool Convert(const QString& file, const QString& inFilter, const QString& target,
                 const QString& outDir, QString& failure);
    // Writes the sample sheet as `type`, has LibreOffice convert it to `target` and gives the
    // output file's text.
    bool WrittenAndConverted(TSpreadsheetType type, const QString& target, QString& text,
                             QString& failure);

    QString FSoffice;
    QTemporaryDir FDir;
};

void TestXlsLibreOffice::initTestCase()
{
    FSoffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (FSoffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed, so the spreadsheet files are not read "
              "back by an independent reader; scripts/setup-deps installs it "
              "(libreoffice-calc-nogui).");
    QVERIFY(FDir.isValid());
}

bool TestXlsLibreOffice::Convert(const QString& file, const QString& inFilter,
                                 const QString& target, const QString& outDir, QString& failure)
{
    // A profile of its own: works as root, beside other instances, and leaves no trace.
    const QString profile = FDir.filePath(u"profile-"_s + QFileInfo(outDir).fileName());
    QStringList args = {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString(),
                        u"--headless"_s, u"--norestore"_s, u"--nolockcheck"_s};
    if (!inFilter.isEmpty())
        args << u"--infilter="_s + inFilter;
    args << u"--convert-to"_s << target << u"--outdir"_s << outDir << file;

    QProcess soffice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"en_US.UTF-8"_s);
    env.insert(u"LANG"_s, u"en_US.UTF-8"_s);
    env.insert(u"HOME"_s, FDir.path());
    soffice.setProcessEnvironment(env);
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    soffice.start(FSoffice, args);
    if (!soffice.waitForStarted(30000)) {
        failure = u"soffice did not start: "_s + soffice.errorString();
        return false;
    }
    if (!soffice.waitForFinished(300000)) {
        soffice.kill();
        soffice.waitForFinished();
        failure = u"soffice did not finish within 5 minutes"_s;
        return false;
    }
    failure = QString::fromLocal8Bit(soffice.readAll());
    return true;
}

void TestXlsLibreOffice::readBack_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("xls") << int(TSpreadsheetType::Xls);
    QTest::newRow("xlsx") << int(TSpreadsheetType::Xlsx);
    QTest::newRow("csv") << int(TSpreadsheetType::Csv);
}

bool TestXlsLibreOffice::WrittenAndConverted(TSpreadsheetType type, const QString& target,
                                             QString& text, QString& failure)
{
    static int run = 0;
    const QString dir = FDir.filePath(QString::number(++run));
    const QString outDir = dir + u"/out"_s;
    QDir().mkpath(outDir);
    const QString suffix = type == TSpreadsheetType::Xls    ? u"xls"_s
                           : type == TSpreadsheetType::Xlsx ? u"xlsx"_s
                                                            : u"csv"_s;
    const QString file = dir + u"/sheet."_s + suffix;
    if (SpreadsheetTypeOf(file) != type) {
        failure = u"wrong type for "_s + file;
        return false;
    }
    const auto writer = MakeSpreadsheetWriter(type);
    WriteSample(*writer, file);

    // A CSV file is read as UTF-8 with commas only when told so.
    const QString inFilter =
        type == TSpreadsheetType::Csv ? u"Text - txt - csv (StarCalc):44,34,76,1"_s : QString();
    if (!Convert(file, inFilter, target, outDir, failure))
        return false;
    const QStringList made = QDir(outDir).entryList(QDir::Files);
    QFile converted(outDir + u"/"_s + made.value(0));
    if (made.size() != 1 || !converted.open(QIODevice::ReadOnly)) {
        failure = u"LibreOffice wrote no file; it said: "_s + failure;
        return false;
    }
    text = QString::fromUtf8(converted.readAll());
    return true;
}

void TestXlsLibreOffice::readBack()
{
    QFETCH(int, type);
    QString text, failure;
    // Comma, double quote, UTF-8, cells as shown (with their number format).
    QVERIFY2(WrittenAndConverted(TSpreadsheetType(type),
                                 u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"_s,
                                 text, failure),
             qPrintable(failure));
    const TGrid actual = ParseCsv(text);
    const TGrid expected = Expected(TSpreadsheetType(type));

    // Cell by cell, so a failure names the cell.
    const qsizetype rows = std::max(actual.size(), expected.size());
    for (qsizetype r = 0; r < rows; ++r) {
        const QStringList a = actual.value(r), e = expected.value(r);
        for (qsizetype c = 0; c < std::max(a.size(), e.size()); ++c) {
            const QString where = u"row %1, column %2"_s.arg(r).arg(c);
            QVERIFY2(a.value(c) == e.value(c),
                     qPrintable(where + u": \""_s + a.value(c) + u"\", expected \""_s + e.value(c) +
                                u"\""_s));
        }
    }
}

void TestXlsLibreOffice::fontsAndColours_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("xls") << int(TSpreadsheetType::Xls);
    QTest::newRow("xlsx") << int(TSpreadsheetType::Xlsx);
}

void TestXlsLibreOffice::fontsAndColours()
{
    // LibreOffice's HTML shows each cell's font and colour: dark red only where asked.
    QFETCH(int, type);
    QString html, failure;
    QVERIFY2(WrittenAndConverted(TSpreadsheetType(type), u"html"_s, html, failure),
             qPrintable(failure));
    QMap<QString, QString> colourOf, faceOf;
    // A cell: <td ...>text</td>, the text in a <font> element unless font and colour are the
    // document's defaults.
    static const QRegularExpression font(u"<td[^>]*>(?:<font([^>]*)>)?([^<]+)(?:</font>)?</td>"_s);
    static const QRegularExpression colour(u"color=\"(#[0-9A-Fa-f]{6})\""_s);
    static const QRegularExpression face(u"face=\"([^\"]*)\""_s);
    // A cell in the document's default font names no face: the style sheet has it.
    static const QRegularExpression defaultFace(u"td,p \\{ font-family:\"([^\"]*)\""_s);
    const QString documentFace = defaultFace.match(html).captured(1);
    for (const QRegularExpressionMatch& m : font.globalMatch(html)) {
        colourOf[m.captured(2)] = colour.match(m.captured(1)).captured(1).toUpper();
        const QRegularExpressionMatch named = face.match(m.captured(1));
        faceOf[m.captured(2)] = named.hasMatch() ? named.captured(1) : documentFace;
    }
    const QStringList darkRed = {u"Łódź"_s, u"-$7.25"_s, u"15"_s};
    const QStringList normal = {u"12"_s, u"$1,234.50"_s, u"Total"_s, u"$1,227.25"_s, u"0.5"_s};
    for (const QString& cell : darkRed + normal) {
        QVERIFY2(colourOf.contains(cell), qPrintable(cell + u" not found in LibreOffice's HTML"_s));
        const QString expected = darkRed.contains(cell) ? u"#800000"_s : u"#000000"_s;
        QVERIFY2(colourOf[cell] == expected ||
                     (colourOf[cell].isEmpty() && !darkRed.contains(cell)),
                 qPrintable(cell + u" in "_s + colourOf[cell]));
        QVERIFY2(faceOf[cell] == u"MS Sans Serif"_s, qPrintable(cell + u" in "_s + faceOf[cell]));
    }
}

QTEST_GUILESS_MAIN(TestXlsLibreOffice)
#include "tst_xls_libreoffice.moc"
