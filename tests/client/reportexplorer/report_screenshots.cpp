// Renders the report explorer and its designer to PNG files for the documentation, against a
// running kivo-server with the demo data (scripts/render-screens starts one).
//   report_screenshots HOST:PORT USER OUT_DIR   (the password from KIVO_PASSWORD)
#include "client/data/CommandLogOn.h"
#include "client/data/DBQueryError.h"
#include "client/data/MainData.h"
#include "client/framework/FilterSettings.h"
#include "client/report/ReportOutput.h"
#include "client/reportexplorer/DataDictionaryView.h"
#include "client/reportexplorer/FilterPanel.h"
#include "client/reportexplorer/ReportDesignerForm.h"
#include "client/reportexplorer/rbReportExplorerForm.h"
#include "client/ui/prompts/WidgetPrompts.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {
// Stands in for the preview and printer: previews are dropped and Print reports failure, so the
// explorer can be built and driven without anything shown or printed. Only the windows themselves
// are grabbed.
class TNoOutput : public IReportOutput {
public:
    void Preview(const TReportDocument&) override {}
    bool Print(const TReportDocument&) override { return false; }
};

// Pumps the event loop five times so pending layout and paint events are handled before a window
// is grabbed. The count is fixed; it does not wait on any condition.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Searches the whole folder tree for an item whose text matches exactly and returns the id held in
// its column-0 UserRole data. Returns 0 when no folder has that name, and that 0 is then passed on
// to SelectFolder.
int FolderNamed(const TrbReportExplorerForm& explorer, const QString& name)
{
    const auto found = explorer.trvFolders->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? 0 : found.first()->data(0, Qt::UserRole).toInt();
}

// Same lookup over the report list, but without MatchRecursive, so only top-level items are
// searched. Returns 0 when no report has that name.
int ReportNamed(const TrbReportExplorerForm& explorer, const QString& name)
{
    const auto found = explorer.lvReports->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? 0 : found.first()->data(0, Qt::UserRole).toInt();
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream errors(stderr);
    const QStringList args = QApplication::arguments();
    // Exactly three arguments must follow the program name. A wrong count exits with 2; a failed
    // save or a database error exits with 1.
    if (args.size() != 4) {
        errors << "usage: report_screenshots HOST:PORT USER OUT_DIR" << Qt::endl;
        return 2;
    }
    // The output directory is not created here; if it is missing, the save below fails and the
    // program exits with 1.
    const QDir out(args[3]);
    TWidgetPrompts prompts;
    TMainData data(prompts);
    try {
        // Any TDBError thrown in this block, from the log-on or later, is caught below, written to
        // stderr and turned into exit code 1.
        CommandLogOn(data.DBConnection, args[1], {}, args[2],
                     qEnvironmentVariable("KIVO_PASSWORD"));
        TNoOutput output;
        TFilterSettings settings;
        TrbReportExplorerForm explorer(data, prompts, output, settings);
        explorer.resize(1180, 620);
        explorer.show();
        // Order matters: the folder is selected first because the report list shows the selected
        // folder's reports, and ReportNamed searches that list. Loading the filters fills the
        // filter panel, whose conditions are then handed to the designer.
        explorer.SelectFolder(FolderNamed(explorer, u"Dispatch"_s));
        const int report = ReportNamed(explorer, u"Jobs per driver"_s);
        explorer.SelectReports({report});
        explorer.LoadFilters();
        Settle();
        // grab renders the widget into a pixmap; save returns false if the PNG cannot be written.
        if (!explorer.grab().save(out.filePath(u"report-explorer.png"_s)))
            return 1;

        TReportDesignerForm designer(data.DBConnection, prompts);
        designer.resize(1280, 720);
        designer.LoadDictionary();
        TReportStore store(data.DBConnection);
        // The designer opens the layout that the store holds for the same report id, together with
        // the conditions currently shown in the explorer's filter panel.
        designer.SetLayout(u"Jobs per driver"_s, store.Layout(report),
                           explorer.FilterPanel->Conditions());
        // Expands every dictionary table item named exactly DispatchesOld so its fields appear in
        // the image; if there is no match, nothing is expanded.
        for (QTreeWidgetItem* table :
             designer.tvDictionary->findItems(u"DispatchesOld"_s, Qt::MatchExactly))
            table->setExpanded(true);
        designer.show();
        Settle();
        if (!designer.grab().save(out.filePath(u"report-designer.png"_s)))
            return 1;
    } catch (const TDBError& failure) {
        errors << failure.Message() << Qt::endl;
        return 1;
    }
    return 0;
}
