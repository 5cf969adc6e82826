// Builds the user's guide: every Markdown page becomes an HTML page of the same name, with
// links between pages pointing at the built pages and pictures taken from beside the pages.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Page links name the Markdown source so they work when browsing the project; pictures
// name the shared docs folder. The built guide keeps both beside the page.
QString Relink(QString markdown)
{
    static const QRegularExpression pageLink(u"\\]\\(([A-Za-z0-9_-]+)\\.md(#[A-Za-z0-9_-]*)?\\)"_s);
    static const QRegularExpression pictureLink(u"\\]\\(\\.\\./([A-Za-z0-9_-]+\\.png)\\)"_s);
    markdown.replace(pageLink, u"](\\1.html\\2)"_s);
    markdown.replace(pictureLink, u"](\\1)"_s);
    return markdown;
}

QString Title(const QString& markdown, const QString& fallback)
{
    for (const QString& line : markdown.split(u'\n'))
        if (line.startsWith(u"# "_s))
            return line.mid(2).trimmed();
    return fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    // Text layout needs a GUI application but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: kivo-guidebuild OUTPUT_DIR PAGE.md...\n";
        return 2;
    }
    const QString outputDir = args.at(1);
    for (const QString& source : args.mid(2)) {
        const QString markdown = ReadText(source);
        if (markdown.isEmpty()) {
            QTextStream(stderr) << "cannot read " << source << "\n";
            return 1;
        }
        QTextDocument document;
        document.setMarkdown(Relink(markdown));
        const QString base = QFileInfo(source).completeBaseName();
        document.setMetaInformation(QTextDocument::DocumentTitle,
                                    u"Kivo - "_s + Title(markdown, base));
        QFile output(outputDir + u"/"_s + base + u".html"_s);
        if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream(stderr) << "cannot write " << output.fileName() << "\n";
            return 1;
        }
        output.write(document.toHtml().toUtf8());
    }
    return 0;
}
