// kivo-icon-export: writes the program's picture as the PNG files of an icon theme, so the
// desktop shows the icon the program draws for itself.
//   kivo-icon-export NAME FILE_NAME OUT_DIR SIZE...   -> OUT_DIR/SIZExSIZE/apps/FILE_NAME.png

#include "client/shell/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5 || !Icons::Names().contains(arguments[1])) {
        std::fputs("usage: kivo-icon-export NAME FILE_NAME OUT_DIR SIZE...\n", stderr);
        return 2;
    }
    for (const QString& text : arguments.mid(4)) {
        const int size = text.toInt();
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(arguments[3], QString::number(size));
        const QString file = folder + u'/' + arguments[2] + QStringLiteral(".png");
        if (size < 16 || !QDir().mkpath(folder) || !Icons::Pixmap(arguments[1], size).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
