// Draws the dispatch board as a dispatcher sees it, logged on to a running server, into a
// PNG: the first tab, or another given by number. Used by scripts/render-screens.
//   render_dispatch_board PORT USER PASSWORD OUT.png [TAB]
#include "client/dispatch/DispatchingFrame.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridView.h"
#include "client/framework/GenericMDIChildForm.h"
#include "protocol/DateNumber.h"
#include "tests/client/dispatch/DispatchShell.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        fprintf(stderr, "usage: render_dispatch_board PORT USER PASSWORD OUT.png [TAB]\n");
        return 2;
    }
    QApplication::setFont(QFont(u"Arial"_s, 8));
    TDispatchShell shell([](const QString& failure) {
        fprintf(stderr, "unexpected prompt: %s\n", qPrintable(failure));
    });
    TSettings& settings = shell.Settings();
    settings.DispatchSettings().AutoRefresh = false;
    TDBConnection& connection = shell.Data().DBConnection;
    connection.SetHost(u"127.0.0.1"_s);
    connection.SetPort(static_cast<quint16>(args.at(1).toUInt()));
    connection.SetUserName(args.at(2));
    connection.SetPassword(args.at(3));
    bool verified = false;
    QEventLoop loop;
    QObject::connect(&connection, &TDBConnection::LoginResult, &loop, [&](bool accepted) {
        verified = accepted;
        loop.quit();
    });
    QObject::connect(&connection, &TDBConnection::Disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    connection.Activate();
    loop.exec();
    if (!verified) {
        fprintf(stderr, "cannot log on as %s\n", qPrintable(args.at(2)));
        return 1;
    }

    QMdiArea area;
    area.resize(1600, 720);
    area.show();
    TGenericMDIChildForm* child =
        TGenericMDIChildForm::Create(area, shell, TDispatchingFrame::staticMetaObject);
    if (!child)
        return 1;
    child->showMaximized();
    auto& board = static_cast<TDispatchingFrame&>(child->Frame());
    // Some while after the last job in progress was booked, whatever the time of the run: the
    // jobs in progress then show on time, due and late.
    TDBQuery latest(&connection);
    latest.SetSql({u"select max(TimeIn) as Latest from DispatchesToday"_s,
                   u"where JobAcknowledged <> 0 and TimeDelivered is null"_s});
    latest.Open();
    const QTime afternoon = DateNumber::ToDateTime(latest.FieldByName(u"Latest"_s).AsDateTime())
                                .time()
                                .addSecs(40 * 60);
    board.Clock = [afternoon] { return QDateTime(QDate::currentDate(), afternoon); };
    board.RefreshLists(true);
    if (args.size() > 5)
        board.DispatchControl->setCurrentIndex(args.at(5).toInt());
    for (TDBGrid* grid : board.Grids())
        grid->View->resizeColumnsToContents();
    QCoreApplication::processEvents();
    if (!area.grab().save(args.at(4))) {
        fprintf(stderr, "cannot write %s\n", qPrintable(args.at(4)));
        return 1;
    }
    return 0;
}
