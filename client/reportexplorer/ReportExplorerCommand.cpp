/*
 * Runs the report explorer as a standalone command. It logs on, checks that the user belongs to
 * the Admin group, then shows the explorer and runs the event loop until the window closes. The
 * result is a process exit code.
 */
#include "client/reportexplorer/ReportExplorerCommand.h"

#include "client/data/CommandLogOn.h"
#include "client/data/DBQueryError.h"
#include "client/data/MainData.h"
#include "client/framework/Settings.h"
#include "client/report/ReportOutputWindows.h"
#include "client/security/AstaSecurity.h"
#include "client/ui/prompts/Prompts.h"

#include <QApplication>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

int TReportExplorerCommand::Run(TPrompts& prompts, const TSettings& settings, QTextStream& errors,
                                const TrbReportExplorerForm::THooks& hooks) const
{
    try {
        TMainData data(prompts);
        CommandLogOn(data.DBConnection, Connection, Tls, User, Password);
        TAstaSecurity security(prompts);
        security.SetAstaClientSocket(&data.DBConnection);
        security.SetDataConnection(&data.DBConnection);
        security.AttachConnection();
        security.SetServerModule(u"AstaDataModule"_s);
        security.SetUsername(User);
        // The group is asked only after the security object is tied to the logged-on connection
        // and given the server module and the user name.
        if (!security.UserInGroup(u"Admin"_s)) {
            errors << u"Only members of Admin may open the report explorer; %1 is not one."_s.arg(
                          User)
                   << Qt::endl;
            return 1;
        }
        TReportOutput output(prompts, nullptr);
        TrbReportExplorerForm explorer(data, prompts, output, settings.FilterSettings());
        explorer.SetHooks(hooks);
        explorer.SetSecurity(&security);
        // Closing the explorer ends QApplication::exec, so Run returns 0.
        explorer.setAttribute(Qt::WA_QuitOnClose);
        explorer.show();
        QApplication::exec();
        data.DBConnection.Deactivate();
        return 0;
    } catch (const TDBError& error) {
        errors << error.Message() << Qt::endl;
    }
    return 1;
}
