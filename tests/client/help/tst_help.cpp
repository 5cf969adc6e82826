/*
 * Checks the built help guide against the help table: every context number and the contents page
 * must name a non-empty page, numbers and class names must be unique, every local link and image
 * in each page must lead to an existing file, every page must be reachable by following links from
 * the contents page, and THelpSystem must fall back to the contents page for numbers it cannot
 * match. Links() feeds both the link check and the walk from the contents page by reading each
 * page's href and src values with one regular expression.
 */
#include "client/help/HelpContexts.h"
#include "client/help/HelpSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// The help table against the guide the build made: every number leads to a page that
// exists, and no page links to anything missing.
class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void everyNumberHasAPage_data();
    void everyNumberHasAPage();
    void numbersAndClassesAreUnique();
    void pageLinksResolve_data();
    void pageLinksResolve();
    void everyPageIsReachableFromTheContents();
    void numberWithoutPageOpensContents_data();
    void numberWithoutPageOpensContents();

private:
    // The guide folder is fixed at compile time, so every test reads the pages the build produced
    // rather than their sources.
    static QDir Guide() { return QDir(QStringLiteral(KIVO_BUILT_GUIDE_DIR)); }
    static QStringList Links(const QString& page);
};

// Returns each double-quoted href or src value in document order; a page that cannot be opened
// yields an empty list, which pageLinksResolve rejects for any page but index.html.
QStringList TestHelp::Links(const QString& page)
{
    QFile file(Guide().filePath(page));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(file.readAll());
    static const QRegularExpression link(u"(?:href|src)=\"([^\"]*)\""_s);
    QStringList links;
    for (const QRegularExpressionMatch& match : link.globalMatch(html))
        links.append(match.captured(1));
    return links;
}

void TestHelp::everyNumberHasAPage_data()
{
    QTest::addColumn<QString>("page");
    // The contents page is checked like any context page, so a guide without its contents fails
    // here too.
    QTest::newRow("contents") << QString::fromUtf16(ContentsPage);
    for (const THelpContext& context : HelpContexts())
        QTest::addRow("%d %s", context.Number, qPrintable(context.ClassName)) << context.Page;
}

void TestHelp::everyNumberHasAPage()
{
    QFETCH(QString, page);
    QVERIFY(!page.isEmpty());
    QVERIFY2(Guide().exists(page), qPrintable(Guide().filePath(page)));
    QVERIFY(QFileInfo(Guide().filePath(page)).size() > 0);
}

void TestHelp::numbersAndClassesAreUnique()
{
    QSet<int> numbers;
    QSet<QString> classes;
    for (const THelpContext& context : HelpContexts()) {
        // Each entry is checked before it is added, so the first repeat of a number or class name
        // fails with that value.
        QVERIFY2(!numbers.contains(context.Number), qPrintable(QString::number(context.Number)));
        QVERIFY2(!classes.contains(context.ClassName), qPrintable(context.ClassName));
        numbers.insert(context.Number);
        classes.insert(context.ClassName);
    }
    QCOMPARE(HelpPageFor(MainHelpContext), u"main-window.html"_s);
    QCOMPARE(HelpPageFor(10), u"dispatch-options.html"_s);
}

void TestHelp::pageLinksResolve_data()
{
    QTest::addColumn<QString>("page");
    const QStringList pages = Guide().entryList({u"*.html"_s}, QDir::Files);
    // Fails when the folder is empty or wrong; otherwise the data-driven test would run no rows
    // and pass.
    QVERIFY(pages.size() > 20);
    for (const QString& page : pages)
        QTest::newRow(qPrintable(page)) << page;
}

void TestHelp::pageLinksResolve()
{
    QFETCH(QString, page);
    const QStringList links = Links(page);
    // Only index.html may have no links; every other page needs at least one way out.
    QVERIFY2(!links.isEmpty() || page == u"index.html"_s, "a page with no way back");
    for (const QString& link : links) {
        // A link still naming a .md file points at a source that was never turned into a page.
        QVERIFY2(!link.contains(u".md"_s), qPrintable(link));
        if (link.startsWith(u"http"_s) || link.startsWith(u"mailto:"_s) || link.startsWith(u'#'))
            continue;
        // Strips any fragment, so "a.html#b" is checked as the file "a.html".
        const QString target = link.section(u'#', 0, 0);
        QVERIFY2(Guide().exists(target), qPrintable(page + u" -> "_s + link));
    }
}

void TestHelp::everyPageIsReachableFromTheContents()
{
    // The contents page starts out as reached, so a link back to it is not queued a second time.
    QSet<QString> reached{QString::fromUtf16(ContentsPage)};
    QStringList toVisit{QString::fromUtf16(ContentsPage)};
    while (!toVisit.isEmpty()) {
        // A breadth-first walk; only .html targets are followed, so stylesheets and images are
        // never opened as pages.
        for (const QString& link : Links(toVisit.takeFirst())) {
            const QString target = link.section(u'#', 0, 0);
            if (target.endsWith(u".html"_s) && !reached.contains(target)) {
                reached.insert(target);
                toVisit.append(target);
            }
        }
    }
    for (const QString& page : Guide().entryList({u"*.html"_s}, QDir::Files))
        QVERIFY2(reached.contains(page), qPrintable(page));
}

void TestHelp::numberWithoutPageOpensContents_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("page");
    QTest::newRow("main window") << 1 << u"main-window.html"_s;
    QTest::newRow("dispatch board") << 40 << u"dispatch-board.html"_s;
    QTest::newRow("unknown") << 9999 << u"index.html"_s;
    QTest::newRow("zero") << 0 << u"index.html"_s;
}

// The callback records each URL the help system asks to open, so the test sees exactly one call
// with the mapped page or index.html.
void TestHelp::numberWithoutPageOpensContents()
{
    QFETCH(int, number);
    QFETCH(QString, page);
    QList<QUrl> opened;
    THelpSystem help(u"/guide"_s, [&](const QUrl& url) { opened.append(url); });
    help.ShowContext(number);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(u"/guide/"_s + page)});
}

QTEST_GUILESS_MAIN(TestHelp)
#include "tst_help.moc"
