// Draws the main window with the customer screen on a demo customer, as a user logged on to a
// running server sees it, into a PNG. Used by scripts/render-customer-screen.
//   render_customer_screen PORT USER PASSWORD OUT.png CUSTOMERID
#include "client/customers/CustomerFrame.h"
#include "client/framework/GenericMDIChildForm.h"
#include "tests/client/shell/ShellRun.h"

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        fprintf(stderr, "usage: render_customer_screen PORT USER PASSWORD OUT.png CUSTOMERID\n");
        return 2;
    }
    QApplication::setFont(QFont(u"Arial"_s, 8));
    QTemporaryDir folder;
    TShellRun run(folder);
    ScriptLogon(run.Prompts, args.at(2), args.at(3), u"127.0.0.1:"_s + args.at(1));
    if (!QTest::qWaitFor([&] { return run.Shell.Online() && run.Shell.isVisible(); }, 30000)) {
        fprintf(stderr, "cannot log on as %s\n", qPrintable(args.at(2)));
        return 1;
    }
    run.Shell.resize(1366, 768);
    run.Shell.findChild<QToolButton*>(u"CustomerBtn"_s)->click();
    auto* child = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    auto* frame = child ? qobject_cast<TCustomerFrame*>(&child->Frame()) : nullptr;
    if (!frame || !frame->ShowEntry({args.at(5)}))
        return 1;
    QCoreApplication::processEvents();
    if (!run.Shell.grab().save(args.at(4))) {
        fprintf(stderr, "cannot write %s\n", qPrintable(args.at(4)));
        return 1;
    }
    return 0;
}
