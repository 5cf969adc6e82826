// The layer check on small planted trees, and on the project itself.
#include "tools/layercheck/LayerCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestLayerCheck : public QObject {
    Q_OBJECT

    QString Order() const
    {
        // KIVO_SOURCE_DIR must name the source tree. Both the layer order read here and, in
        // projectKeepsItsLayers, the tree that is scanned are found through it.
        return qEnvironmentVariable("KIVO_SOURCE_DIR") +
               QStringLiteral("/tools/layercheck/layers.txt");
    }

    // Creates the parent folders first, since a planted path such as client/data/Rec.cpp nests
    // folders that a fresh QTemporaryDir lacks. A failed open ends only this helper: QVERIFY
    // returns from it, records the failure, and the calling test goes on.
    static void Write(const QTemporaryDir& dir, const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(dir.filePath(path)).path());
        QFile file(dir.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private slots:
    // Runs the real layer order over the whole project tree. The reading error is checked first,
    // so an unreadable order file fails with its own message.
    void projectKeepsItsLayers()
    {
        QString error;
        auto layers = LayerCheck::ReadLayers(Order(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList found =
            LayerCheck::Violations(qEnvironmentVariable("KIVO_SOURCE_DIR"), layers);
        // Each violation is joined on its own line, so a failure lists every offending include or
        // link.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Each row plants one file holding one include. Refused rows cover an upward include, a
    // sideways include between two screen folders, an include across client and server, and a bare
    // file name. Accepted rows cover a downward include, the file's own folder, protocol, the
    // client's main.cpp and tests.
    void plantedInclude_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("refused");
        QTest::newRow("up: data includes the prompts") << "client/data/Rec.cpp"
                                                       << "client/ui/prompts/Prompts.h" << true;
        QTest::newRow("up: records include a screen")
            << "client/jobs/Job.cpp"
            << "client/calllogging/CallLoggingFrame.h" << true;
        QTest::newRow("sideways: one screen folder includes another")
            << "client/tables/ZoneFrame.cpp"
            << "client/calllogging/ZoneSelectForm.h" << true;
        QTest::newRow("across: client includes the server") << "client/data/Rec.cpp"
                                                            << "server/db/Database.h" << true;
        // Unlike the "own folder" row, the same header named without its folder is expected to be
        // refused.
        QTest::newRow("bare name") << "client/jobs/Job.cpp"
                                   << "Job.h" << true;
        QTest::newRow("down: screen includes a record") << "client/calllogging/X.cpp"
                                                        << "client/jobs/Job.h" << false;
        QTest::newRow("own folder") << "client/jobs/Job.cpp"
                                    << "client/jobs/Job.h" << false;
        QTest::newRow("protocol from anywhere") << "server/core/S.cpp"
                                                << "protocol/Frame.h" << false;
        QTest::newRow("main.cpp of the client reaches the shell")
            << "client/main.cpp"
            << "client/shell/MainShell.h" << false;
        QTest::newRow("tests reach anything") << "tests/client/data/tst_x.cpp"
                                              << "client/shell/MainShell.h" << false;
    }

    void plantedInclude()
    {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        Write(dir, file, "// planted\n#include \"" + include.toUtf8() + "\"\n");
        QString error;
        // The tree holds only the planted file, so the one include is the only thing that can be
        // reported.
        auto found = LayerCheck::Violations(dir.path(), LayerCheck::ReadLayers(Order(), &error));
        QVERIFY2(found.size() == (refused ? 1 : 0), qPrintable(found.join(QLatin1Char('\n'))));
        if (refused)
            QVERIFY2(found[0].startsWith(file + QStringLiteral(":2: ")), qPrintable(found[0]));
    }

    // Two planted CMakeLists link each other: data links framework, and framework links data. Only
    // the data link is expected back. The expected text shows that the link list continued onto
    // the second line is read too, and that kivo_options and Qt6::Core raise nothing.
    void plantedLink()
    {
        QTemporaryDir dir;
        Write(dir, QStringLiteral("client/data/CMakeLists.txt"),
              "add_library(kivo_client_data STATIC a.cpp)\n"
              "target_link_libraries(kivo_client_data PUBLIC kivo_options\n"
              "  kivo_client_framework Qt6::Core)\n");
        Write(dir, QStringLiteral("client/framework/CMakeLists.txt"),
              "add_library(kivo_client_framework STATIC b.cpp)\n"
              "target_link_libraries(kivo_client_framework PUBLIC kivo_client_data)\n");
        QString error;
        auto found = LayerCheck::Violations(dir.path(), LayerCheck::ReadLayers(Order(), &error));
        QCOMPARE(found,
                 QStringList{QStringLiteral("client/data/CMakeLists.txt: kivo_client_data links "
                                            "kivo_client_framework, which is not on a lower "
                                            "layer")});
    }

    // A missing order file gives an empty folder list and an error naming the path that was tried.
    void unreadableOrder()
    {
        QString error;
        auto layers = LayerCheck::ReadLayers(QStringLiteral("/nonexistent/layers.txt"), &error);
        QVERIFY(layers.Folders.isEmpty());
        QCOMPARE(error, QStringLiteral("Cannot read /nonexistent/layers.txt."));
    }
};

QTEST_GUILESS_MAIN(TestLayerCheck)
#include "tst_layercheck.moc"
