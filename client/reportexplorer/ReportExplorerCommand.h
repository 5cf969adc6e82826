#pragma once

#include "client/reportexplorer/rbReportExplorerForm.h"
#include "protocol/ProtocolClient.h"

#include <QString>

class QTextStream;
class TPrompts;
class TSettings;

// kivo --report-explorer: logs on without the main window and opens the report explorer, for
// members of Admin only, until its window is closed.
struct TReportExplorerCommand {
    QString Connection;
    TProtocolClient::TTls Tls;
    QString User;
    QString Password;

    // 0 when the window was closed; 1 with the reason on `errors` when the logon failed or
    // the user is not a member of Admin.
    int Run(TPrompts& prompts, const TSettings& settings, QTextStream& errors,
            const TrbReportExplorerForm::THooks& hooks) const;
};
