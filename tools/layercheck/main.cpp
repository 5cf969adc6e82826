// kivo-layercheck ROOT [LAYERS]: lists every include and link against the layer order and
// exits 1 when there is any.
#include "tools/layercheck/LayerCheck.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "usage: kivo-layercheck ROOT [LAYERS]\n";
        return 2;
    }
    QString root = args[1];
    QString order =
        args.size() > 2 ? args[2] : root + QStringLiteral("/tools/layercheck/layers.txt");
    QString error;
    auto layers = LayerCheck::ReadLayers(order, &error);
    if (!error.isEmpty()) {
        err << error << '\n';
        return 2;
    }
    const QStringList violations = LayerCheck::Violations(root, layers);
    for (const QString& v : violations)
        err << v << '\n';
    QTextStream(stdout) << violations.size() << " layer violations\n";
    return violations.isEmpty() ? 0 : 1;
}
