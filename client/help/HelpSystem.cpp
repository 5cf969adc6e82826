/*
 * Turns a help context number, or a window, into the URL of a local guide page and hands it to an
 * opener. ShowHelpFor resolves the window's number through HelpContextOf, ShowContext builds the
 * URL with PageUrl, and the opener fixed at construction receives it.
 */
#include "client/help/HelpSystem.h"

#include "client/help/HelpContexts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

THelpSystem::THelpSystem(QString guideFolder, TOpener opener)
    : FGuideFolder(std::move(guideFolder))
    , FOpener(std::move(opener))
{
    // An empty opener is replaced here, so ShowContext can call FOpener without checking it.
    if (!FOpener)
        FOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

QString THelpSystem::DefaultGuideFolder()
{
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/kivo/guide"_s);
    // The installed folder is used only when its contents page exists; otherwise the folder the
    // build names is returned as it stands.
    if (QFileInfo::exists(installed + u"/"_s + QString::fromUtf16(ContentsPage)))
        return QDir::cleanPath(installed);
    return QStringLiteral(KIVO_BUILT_GUIDE_DIR);
}

QUrl THelpSystem::PageUrl(int number) const
{
    return QUrl::fromLocalFile(QDir(FGuideFolder).filePath(HelpPageFor(number)));
}

void THelpSystem::ShowContext(int number)
{
    FOpener(PageUrl(number));
}

void THelpSystem::ShowHelpFor(const QWidget* window)
{
    ShowContext(HelpContextOf(window));
}
