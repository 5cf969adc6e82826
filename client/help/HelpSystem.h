#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// Opens the user's guide at the page of a help context number. The opener is injectable so
// that nothing but the program itself ever starts a browser.
class THelpSystem {
public:
    using TOpener = std::function<void(const QUrl&)>;

    // `guideFolder` holds the built pages; the default opener hands the page to the desktop.
    explicit THelpSystem(QString guideFolder = DefaultGuideFolder(), TOpener opener = {});

    // The installed guide beside the program (../share/kivo/guide), else the one the build made.
    static QString DefaultGuideFolder();

    const QString& GuideFolder() const { return FGuideFolder; }
    // The page of the number, the contents when it has none.
    QUrl PageUrl(int number) const;
    void ShowContext(int number);
    // The page of the window's number (see HelpContextOf).
    void ShowHelpFor(const QWidget* window);

private:
    QString FGuideFolder;
    TOpener FOpener;
};
