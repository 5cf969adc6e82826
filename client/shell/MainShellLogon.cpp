// The main window's part in the connect-and-logon sequence and what follows a verified logon.

#include "client/data/DBQueryError.h"
#include "client/data/MainData.h"
#include "client/data/SqlQuote.h"
#include "client/security/HostPort.h"
#include "client/shell/Connecting.h"
#include "client/shell/MainShell.h"
#include "client/shell/WindowPlacement.h"
#include "client/ui/prompts/Prompts.h"

using namespace Qt::Literals::StringLiterals;

// Returns false without asking again while a logon is running and FData has recorded no new login
// answer since it began. Otherwise it notes the answer count, shows the logon dialog and starts
// the connection. Cancelling the dialog ends the program. True only means the connection was
// activated; the answer arrives later.
bool TMainShell::ConnectAndLogon()
{
    // Once the login of the running logon has been answered (a rejection), a new one may start.
    if (FConnecting && FData.LoginAttempts() == FLoginAnswersAtStart)
        return false;
    FConnecting = true;
    // The guard above compares against this count, so a repeated call during the same attempt is
    // ignored until one more answer has been counted.
    FLoginAnswersAtStart = FData.LoginAttempts();
    RemoveConnectingForm();
    if (!FLogonDialog.ExecuteLogon()) {
        FConnecting = false;
        EndProgram();
        return false;
    }
    ShowConnectingForm(FLogonDialog.Connection());
    TDBConnection& connection = FData.DBConnection;
    // The connection is taken down first and only activated again at the end, once user, password
    // and address have all been set.
    connection.Deactivate();
    connection.SetUserName(FLogonDialog.Username());
    connection.SetPassword(FLogonDialog.Password());
    // A connection that is no name of the list (one given on the command line, or typed) is
    // read as HOST:PORT, as without a list, rather than leaving the address as it was.
    if (FLogonDialog.ConnectionFileFound() &&
        FLogonDialog.Connections().Find(FLogonDialog.Connection())) {
        FLogonDialog.ApplyConnection(connection);
        FConnectionName = FLogonDialog.Connection();
    } else {
        FConnectionName = FLogonDialog.Connection();
        // Splits the typed name in place into host and port text, following the HOST:PORT reading
        // described above; both parts are kept for the settings written after a verified logon.
        SplitHostPort(&FConnectionName, &FPortText);
        connection.SetHost(FConnectionName);
        connection.SetPort(static_cast<quint16>(PortFromText(FPortText)));
        // Empty TLS settings, so nothing applied earlier from a list entry carries over to a typed
        // address.
        connection.SetTls({});
    }
    UpdateStatusBar();
    connection.Activate();
    return true;
}

// On success the user, connection name and port text are stored and written. In both cases the
// connecting flag is cleared, so ConnectAndLogon's guard no longer applies. The connecting form is
// removed only when online.
void TMainShell::SetConnectionState(bool offline)
{
    if (!offline) {
        FLogonDialog.AttachConnection();
        FLogonDialog.SetServerModule(u"AstaDataModule"_s);
        TDatabaseSettings& database = FSettings.DatabaseSettings();
        database.UserName = FLogonDialog.Username();
        database.Connection = FConnectionName;
        database.Port = FPortText;
        WriteSettings();
    }
    FConnecting = false;
    FOnline = !offline;
    FLogonDialog.LogonUser(FOnline);
    // Case-sensitive: "TestServer" marks a test connection, "testserver" does not.
    FIsTest = FConnectionName.contains(u"Test"_s, Qt::CaseSensitive);
    UpdateStatusBar();
    if (FOnline)
        RemoveConnectingForm();
}

// A write failure is reported as an error prompt and goes no further.
void TMainShell::WriteSettings()
{
    try {
        FSettings.Write();
    } catch (const std::exception& error) {
        FPrompts.Error(QString::fromUtf8(error.what()));
    }
}

void TMainShell::ShowMainWindow()
{
    // Placement and FormShow run only on the first call; later calls just show the window again.
    if (FShownOnce) {
        show();
        return;
    }
    FShownOnce = true;
    RestorePlacement();
    FormShow();
}

void TMainShell::EndProgram()
{
    // The connecting flag is cleared as well, so no later ConnectAndLogon is blocked by a logon
    // that never got an answer.
    FEnded = true;
    FConnecting = false;
    RemoveConnectingForm();
    emit EndRequested();
}

void TMainShell::ShowConnectingForm(const QString& connection)
{
    // At most one connecting form exists at a time. WA_DeleteOnClose makes closing the form delete
    // it.
    RemoveConnectingForm();
    FConnectingForm = new TConnectingForm(connection);
    FConnectingForm->setAttribute(Qt::WA_DeleteOnClose);
    connect(FConnectingForm, &TConnectingForm::CancelRequested, this, [this] { EndProgram(); });
    FConnectingForm->show();
}

void TMainShell::RemoveConnectingForm()
{
    if (FConnectingForm)
        delete FConnectingForm.data();
}

void TMainShell::LoadDefaultCustomer(const QString& userName)
{
    TDBQuery& query = FData.tbGeneric;
    try {
        query.Close();
        query.SetSql(
            {u"select distinct c.customerid,c.customername"_s,
             u"from (customer as c inner join customeruser cu on c.customerid = cu.customerid)"_s,
             u"inner join sysusergroup ug on cu.usergroup=ug.groupname"_s,
             u"where ug.username="_s + QuotedSql(userName)});
        query.Open();
        // The defaults are set only when exactly one customer is linked through the user's groups.
        // With none or several, they keep whatever values they had.
        if (query.RecordCount() == 1) {
            FDefaultCustomerID = query.Field(0).AsString();
            FDefaultCustomerName = query.Field(1).AsString();
        }
    } catch (const TDBError& error) {
        FPrompts.Error(error.Message());
    }
}

void TMainShell::RestorePlacement()
{
    // Maximised, as the window always opened, until a placement has been kept.
    TWindowPlacement placement;
    if (!TWindowPlacement::Read(FPlaces.SettingsFile, placement)) {
        showMaximized();
        return;
    }
    placement.ApplyTo(*this);
    show();
}

void TMainShell::SavePlacement()
{
    // Nothing is written before the window has been shown. A program ended at logon therefore
    // leaves the kept placement as it was.
    if (!FShownOnce)
        return;
    try {
        TWindowPlacement::Of(*this).Write(FPlaces.SettingsFile);
    } catch (const std::exception& error) {
        FPrompts.Error(QString::fromUtf8(error.what()));
    }
}
