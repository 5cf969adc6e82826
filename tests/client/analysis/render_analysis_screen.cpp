// Draws the main window with the analysis screen over the demo office's last weeks, the
// largest customer's jobs open and the charts beside them, as a user logged on to a running
// server sees it, into a PNG. Used by scripts/render-screens.
//   render_analysis_screen PORT USER PASSWORD OUT.png
#include "client/analysis/AnalysisFrame.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/invoicing/DateBox.h"
#include "tests/client/shell/ShellRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        fprintf(stderr, "usage: render_analysis_screen PORT USER PASSWORD OUT.png\n");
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
    run.Shell.findChild<QToolButton*>(u"btnAnalysis"_s)->click();
    auto* child = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    auto* frame = child ? qobject_cast<TAnalysisFrame*>(&child->Frame()) : nullptr;
    if (!frame)
        return 1;
    // The last eight weeks, so that the weekly chart has something to show.
    const QDate today = QDate::currentDate();
    frame->edStartDate->SetDate(today.addDays(-55));
    frame->edEndDate->SetDate(today);
    frame->edIncludeInvoiced->setChecked(true);
    frame->btnApply->click();
    frame->btnSelect->click();
    frame->JobGrid(0);
    QCoreApplication::processEvents();
    if (!run.Shell.grab().save(args.at(4))) {
        fprintf(stderr, "cannot write %s\n", qPrintable(args.at(4)));
        return 1;
    }
    return 0;
}
