/*
 * Reads a layer order from a text file into two parallel lists of folders and levels, then checks
 * source includes and CMake links under a root against it. Violations walks only the top-level
 * folders named in the order, checks the quoted includes of .cpp and .h files and the
 * target_link_libraries entries of each CMakeLists.txt, and asks MayReach about each one. A path
 * belongs to the longest layered folder that prefixes it. An include or link with either end
 * outside every layered folder passes. Findings are single text lines, sorted so the walk order
 * does not show.
 */
#include "tools/layercheck/LayerCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace LayerCheck {

namespace {

QString TopFolder(const QString& folder)
{
    // Text before the first '/', or the whole string when there is none.
    return folder.section(QLatin1Char('/'), 0, 0);
}

// A lower layer may be reached when it stands on an earlier line and, across top-level
// folders, only when it is the shared protocol.
bool MayReach(const TLayers& layers, const QString& from, const QString& to)
{
    // With client/data on level 1 and client/ui on level 2, client/ui may reach client/data (1 <
    // 2) but not the reverse. Equal levels fail, so folders on one line cannot reach each other. A
    // server folder reaching a client folder fails whatever the levels, unless the target's top
    // folder is protocol.
    QString fromFolder, toFolder;
    int fromLevel = layers.LevelOf(from, &fromFolder);
    int toLevel = layers.LevelOf(to, &toFolder);
    if (fromLevel < 0 || toLevel < 0 || fromFolder == toFolder)
        return true;
    if (TopFolder(fromFolder) != TopFolder(toFolder) && TopFolder(toFolder) != u"protocol")
        return false;
    return toLevel < fromLevel;
}

QString ReadText(const QString& fileName)
{
    QFile file(fileName);
    // An unreadable file gives empty text, which simply yields no matches.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The layered top-level folders only, so that a build tree inside the root is not walked.
QStringList TopFolders(const QString& root, const TLayers& layers)
{
    QStringList tops;
    for (const QString& f : layers.Folders) {
        // Several layered folders can share a top folder, so duplicates are dropped and each tree
        // is walked once, without reporting anything twice.
        const QString top = QDir(root).filePath(TopFolder(f));
        if (!tops.contains(top))
            tops << top;
    }
    return tops;
}

void CheckIncludes(const QString& root, const TLayers& layers, QStringList& out)
{
    // Only quoted includes match, so angle-bracket includes are never checked. MultilineOption
    // lets ^ match at every line start.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+)\")"),
                                            QRegularExpression::MultilineOption);
    for (const QString& top : TopFolders(root, layers)) {
        QDirIterator it(top, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString path = QDir(root).relativeFilePath(it.next());
            if (layers.LevelOf(path) < 0)
                continue;
            QString text = ReadText(it.filePath());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                auto match = m.next();
                QString target = match.captured(1);
                int line = text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
                if (!target.contains(QLatin1Char('/')))
                    out << QStringLiteral("%1:%2: includes \"%3\" without its path from the root")
                               .arg(path)
                               .arg(line)
                               .arg(target);
                else if (!MayReach(layers, path, target))
                    out << QStringLiteral("%1:%2: includes %3, which is not on a lower layer")
                               .arg(path)
                               .arg(line)
                               .arg(target);
            }
        }
    }
}

void CheckLinks(const QString& root, const TLayers& layers, QStringList& out)
{
    static const QRegularExpression added(
        QStringLiteral(R"(add_(?:library|executable)\(\s*([\w-]+))"));
    static const QRegularExpression linked(
        QStringLiteral(R"(target_link_libraries\(\s*([\w-]+)([^)]*)\))"));
    static const QRegularExpression word(QStringLiteral(R"([\w-]+)"));

    // Every file's targets are collected before any link is judged, so a link to a target added in
    // a file walked later still resolves. Values are CMakeLists.txt paths, which LevelOf places
    // through their folder prefix. A repeated target name keeps the last file found.
    QHash<QString, QString> folderOf; // target -> folder of its CMakeLists.txt
    QList<std::pair<QString, QString>> lists;
    for (const QString& top : TopFolders(root, layers)) {
        QDirIterator it(top, {QStringLiteral("CMakeLists.txt")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString path = QDir(root).relativeFilePath(it.next());
            QString text = ReadText(it.filePath());
            for (auto m = added.globalMatch(text); m.hasNext();)
                folderOf.insert(m.next().captured(1), path);
            lists.append({path, text});
        }
    }
    for (const auto& [path, text] : lists) {
        for (auto m = linked.globalMatch(text); m.hasNext();) {
            auto match = m.next();
            // Falls back to the file holding the call when the linking target was added nowhere in
            // the walked trees.
            QString owner = folderOf.value(match.captured(1), path);
            for (auto w = word.globalMatch(match.captured(2)); w.hasNext();) {
                QString target = w.next().captured(0);
                // Words such as PRIVATE, and external libraries, are skipped because no walked
                // file adds a target of that name.
                if (folderOf.contains(target) && !MayReach(layers, owner, folderOf[target]))
                    out << QStringLiteral("%1: %2 links %3, which is not on a lower layer")
                               .arg(path, match.captured(1), target);
            }
        }
    }
}

} // namespace

int TLayers::LevelOf(const QString& path, QString* folder) const
{
    int best = -1, level = -1;
    for (int i = 0; i < Folders.size(); ++i) {
        const QString& f = Folders[i];
        // The trailing '/' keeps "client/da" from claiming "client/data/X.cpp". When both "client"
        // and "client/data" prefix a path, the longer one wins. The folder is written only on a
        // match.
        if (path.startsWith(f + QLatin1Char('/')) && f.size() > best) {
            best = int(f.size());
            level = Levels[i];
            if (folder)
                *folder = f;
        }
    }
    return level;
}

TLayers ReadLayers(const QString& fileName, QString* error)
{
    TLayers layers;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Cannot read %1.").arg(fileName);
        return layers;
    }
    int level = 0;
    while (!file.atEnd()) {
        // Text after '#' is dropped. Folders on one line share a level, and the level rises by one
        // after each line that yields any entry.
        QString line = QString::fromUtf8(file.readLine()).section(QLatin1Char('#'), 0, 0);
        QStringList folders = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& f : folders) {
            layers.Folders << f.trimmed();
            layers.Levels << level;
        }
        if (!folders.isEmpty())
            ++level;
    }
    // Layers are still returned, so callers must test the error rather than the result.
    if (layers.Folders.isEmpty())
        *error = QStringLiteral("%1 names no layers.").arg(fileName);
    return layers;
}

QStringList Violations(const QString& root, const TLayers& layers)
{
    QStringList out;
    CheckIncludes(root, layers, out);
    CheckLinks(root, layers, out);
    out.sort();
    return out;
}

} // namespace LayerCheck
