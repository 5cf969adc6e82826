/*
 * Sets up the main window and carries it through its life. The constructor builds the work area,
 * menus, tool bar, button bar and status bar. FormCreate then reads the settings, fills the logon
 * dialog and starts the one-shot Timer1, which calls ConnectAndLogon once the event loop runs.
 * FormShow loads the user's rights, applies them to the button bar and starts Timer2 for the
 * silent update check. An application-wide event filter sends F1 in other windows to their own
 * help, and Enter in the quick search box to QuickSearch. closeEvent lets open work screens refuse
 * before anything is saved or logged off.
 */
#include "client/shell/MainShell.h"

#include "client/data/DBQueryError.h"
#include "client/data/MainData.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/search/QuickSearch.h"
#include "client/security/PermissionObjects.h"
#include "client/shell/ButtonBar.h"
#include "client/shell/Connecting.h"
#include "client/shell/Icons.h"
#include "client/shell/StatusPanel.h"
#include "client/ui/prompts/Prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString ConnectionFileName = u"connection.dat"_s;
constexpr int QuickSearchWidth = 145;
} // namespace

TMainShell::TPlaces TMainShell::DefaultPlaces()
{
    // The settings file's own folder is also the second place searched for connection.dat, between
    // the program's folder and the system configuration folder.
    const QString settingsFile = TSettings::DefaultStorePath();
    return {settingsFile,
            {QCoreApplication::applicationDirPath(), QFileInfo(settingsFile).absolutePath(),
             QStringLiteral(KIVO_SYSTEM_CONFIG_DIR)}};
}

QStringList TMainShell::ConnectionFiles(const QStringList& folders)
{
    // A path is built for every folder, in the same order, whether or not the file exists;
    // {"/opt/kivo"} gives {"/opt/kivo/connection.dat"}.
    QStringList files;
    for (const QString& folder : folders)
        files.append(QDir(folder).filePath(ConnectionFileName));
    return files;
}

QString TMainShell::StatusTextFor(const QString& connectionName, const QString& userName)
{
    return u"Connected to %1 as %2"_s.arg(connectionName, userName);
}

QString TMainShell::NoResultsMessage()
{
    return QuickSearch::NoResultsMessage();
}

QString TMainShell::NoPermissionMessage()
{
    return u"You don't have permission to access this function."_s;
}

QString TMainShell::RestartQuestion()
{
    return u"Are you sure you want to restart the server?"_s;
}

QString TMainShell::NotAvailableMessage(const QString& caption)
{
    return u"%1 is not available in this version of Kivo yet."_s.arg(caption);
}

// Members are initialised in the order the header declares them: the widgets, all children of this
// window, come before FData, FSettings and FLogonDialog. FSettings only takes its file path here;
// nothing is read until FormCreate.
TMainShell::TMainShell(TMainData& data, TPrompts& prompts, const TPlaces& places, QWidget* parent)
    : QMainWindow(parent)
    , MdiArea(new QMdiArea(this))
    , ButtonBar(new TButtonBar(this))
    , tbStandard(new QToolBar(u"Standard"_s, this))
    , edQuickSearch(new QComboBox(this))
    , actToggleButtonMenu(new QAction(u"Toggle Button Menu"_s, this))
    , StatusPanel0(new TStatusPanel(410, this))
    , StatusPanel1(new TStatusPanel(110, this))
    , FData(data)
    , FPrompts(prompts)
    , FPlaces(places)
    , FSettings(places.SettingsFile)
    , FLogonDialog(prompts, this)
{
    setObjectName(u"MainShell"_s);
    setWindowTitle(u"Kivo"_s);
    setFont(QFont(u"Arial"_s, 8));
    MdiArea->setObjectName(u"MdiArea"_s);
    MdiArea->setBackground(QColor(0x33, 0x66, 0x99));
    setCentralWidget(MdiArea);
    // FormCreate runs last, so every widget exists, and the logon dialog already has the data
    // module's connection, when the settings are applied and Timer1 starts.
    BuildMenus();
    BuildToolBar();
    BuildButtonBar();
    BuildStatusBar();
    FLogonDialog.setObjectName(u"LogonDialog"_s);
    FLogonDialog.SetDataConnection(&FData.DBConnection);
    Timer1.setObjectName(u"Timer1"_s);
    // A 1 ms single shot keeps ConnectAndLogon out of the constructor. A PresetLogon made right
    // after construction is therefore in place before the logon begins.
    Timer1.setInterval(1);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { ConnectAndLogon(); });
    Timer2.setObjectName(u"Timer2"_s);
    Timer2.setInterval(1000);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, [this] { CheckForUpdate(true); });
    // Registers this window as the data module's host. The destructor undoes this only while this
    // window is still the host, so a host set later is left alone.
    FData.SetHost(this);
    // F1 in another window reaches that window, not the main window's menu.
    qApp->installEventFilter(this);
    FormCreate();
}

TMainShell::~TMainShell()
{
    if (FData.Host() == this)
        FData.SetHost(nullptr);
    RemoveConnectingForm();
}

void TMainShell::FormCreate()
{
    FOnline = false;
    FConnecting = false;
    // A settings file that cannot be read is reported, and the window carries on with whatever
    // DatabaseSettings holds.
    try {
        FSettings.Read();
    } catch (const std::exception& error) {
        FPrompts.Error(QString::fromUtf8(error.what()));
    }
    const TDatabaseSettings& database = FSettings.DatabaseSettings();
    FConnectionName = database.Connection;
    FPortText = database.Port;
    FLogonDialog.LoadConnections(ConnectionFiles(FPlaces.ConnectionFolders));
    FLogonDialog.SetUsername(database.UserName);
    FLogonDialog.SetConnection(database.Connection);
    // Dates read and shown day first (dd/MM/yyyy) throughout the program.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    UpdateStatusBar();
    Timer1.start();
}

void TMainShell::PresetLogon(const QString& connection, const QString& userName)
{
    // The settings object is changed in memory too, so later readers, such as FormShow's user
    // name, see the preset values. Only a given connection marks the dialog's connection as given.
    TDatabaseSettings& database = FSettings.DatabaseSettings();
    if (!connection.isEmpty()) {
        database.Connection = connection;
        FConnectionName = connection;
        FLogonDialog.SetConnection(connection);
        FLogonDialog.SetConnectionGiven(true);
    }
    if (!userName.isEmpty()) {
        database.UserName = userName;
        FLogonDialog.SetUsername(userName);
    }
}

void TMainShell::FormShow()
{
    RegisterPermissionItems(FLogonDialog);
    const QString userName = FSettings.DatabaseSettings().UserName;
    try {
        // A failure to load the rights is reported; the buttons are then set from whatever rights
        // the dialog holds.
        FLogonDialog.Permissions().LoadUserPermissions(userName);
    } catch (const TDBError& error) {
        FPrompts.Error(error.Message());
    }
    ApplyButtonPermissions();
    LoadDefaultCustomer(userName);
    Timer2.start();
}

void TMainShell::FormClose()
{
    // Closing while disconnected is silent.
    try {
        FLogonDialog.LogonUser(false);
    } catch (...) {
    }
}

void TMainShell::closeEvent(QCloseEvent* event)
{
    // Each work screen may still refuse (unsaved changes).
    MdiArea->closeAllSubWindows();
    // closeAllSubWindows asks each child in turn, and any child still listed afterwards refused.
    // Ignoring the event keeps the main window open, with nothing saved and no one logged off.
    if (!MdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // Placement is saved before logging off, and EndProgram runs only after the event is accepted.
    SavePlacement();
    FormClose();
    event->accept();
    EndProgram();
}

void TMainShell::BuildToolBar()
{
    tbStandard->setObjectName(u"tbStandard"_s);
    addToolBar(Qt::TopToolBarArea, tbStandard);
    // Adds a tool-bar action with its picture, caption, tool tip and handler. withText shows the
    // caption beside the icon, and the action is returned so the caller can add a shortcut, as
    // Find does with F3.
    const auto add = [this](const QString& picture, const QString& caption, const QString& hint,
                            bool withText, std::function<void()> handler) {
        QAction* action = tbStandard->addAction(Icons::Icon(picture), caption);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, std::move(handler));
        if (withText) {
            if (auto* button = qobject_cast<QToolButton*>(tbStandard->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return action;
    };
    add(u"New"_s, u"New"_s, u"New"_s, true, [this] { NewCommand(); });
    add(u"Save"_s, u"Save"_s, u"Save"_s, true, [this] { SaveCommand(); });
    tbStandard->addSeparator();
    add(u"Print"_s, u"Print"_s, u"Print"_s, false, [] {});
    add(u"Preview"_s, u"Preview"_s, u"Print Preview"_s, false, [] {});
    tbStandard->addSeparator();
    add(u"Find"_s, u"Find"_s, u"Find"_s, false, [this] {
        RunFind();
    })->setShortcut(QKeySequence(Qt::Key_F3));
    tbStandard->addSeparator();
    actToggleButtonMenu->setObjectName(u"actToggleButtonMenu"_s);
    actToggleButtonMenu->setIcon(Icons::Icon(u"Toggle"_s));
    actToggleButtonMenu->setCheckable(true);
    // Starts checked to match the button bar's dock, which is shown at start; BuildButtonBar ties
    // toggling this action to the dock's visibility.
    actToggleButtonMenu->setChecked(true);
    tbStandard->addAction(actToggleButtonMenu);
    tbStandard->addSeparator();
    add(u"Close"_s, u"Close"_s, u"Close Active Window"_s, true, [this] { CloseCommand(); });
    tbStandard->addSeparator();

    auto* panel = new QWidget(tbStandard);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 0, 4, 0);
    auto* label = new QLabel(u"&Quick Search"_s, panel);
    label->setBuddy(edQuickSearch);
    edQuickSearch->setParent(panel);
    edQuickSearch->setObjectName(u"edQuickSearch"_s);
    edQuickSearch->setToolTip(u"Quick Search"_s);
    edQuickSearch->setEditable(true);
    // NoInsert stops Enter from adding the text to the list itself; the history grows only through
    // AddToQuickSearchHistory, after a search has found something.
    edQuickSearch->setInsertPolicy(QComboBox::NoInsert);
    edQuickSearch->setFixedWidth(QuickSearchWidth);
    // Both the combo box and its line edit are filtered, because key presses in an editable combo
    // box reach the line edit.
    edQuickSearch->installEventFilter(this);
    edQuickSearch->lineEdit()->installEventFilter(this);
    layout->addWidget(label);
    layout->addWidget(edQuickSearch);
    tbStandard->addWidget(panel);
}

bool TMainShell::eventFilter(QObject* watched, QEvent* event)
{
    // The menu's F1 belongs to the main window; every other window of the program (dialogs,
    // the report explorer, the preview) gets its own page from here.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        // isWidgetType is checked before the static_cast; window() gives the top-level window of
        // the widget that has the key. F1 inside the main window itself is not consumed and goes
        // on to the menu.
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window != this) {
            FHelp.ShowHelpFor(window);
            return true;
        }
    }
    if ((watched == edQuickSearch || watched == edQuickSearch->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and keypad Enter both start the search and are consumed, so the combo box never
        // sees them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QuickSearch(edQuickSearch->currentText());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainShell::BuildStatusBar()
{
    statusBar()->setObjectName(u"StatusBar"_s);
    StatusPanel0->setObjectName(u"StatusPanel0"_s);
    StatusPanel1->setObjectName(u"StatusPanel1"_s);
    auto* spare = new QWidget(this);
    spare->setFixedWidth(50);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);
    statusBar()->addWidget(spare);
}

QString TMainShell::ConnectImageName() const
{
    return FOnline ? u"ONLINE"_s : u"OFFLINE"_s;
}

QString TMainShell::ConnectDescription() const
{
    return FOnline ? u"Working Online"_s : u"Working Offline"_s;
}

QString TMainShell::ShownConnection() const
{
    // Of a connection that several servers share, the one that answered.
    const TDBConnection& connection = FData.DBConnection;
    // When offline, or when fewer than two servers stand behind the name, only the name is shown;
    // otherwise the host and port that were reached are appended.
    if (!FOnline || connection.Servers().size() < 2)
        return FConnectionName;
    return u"%1 (%2:%3)"_s.arg(FConnectionName, connection.Host(),
                               QString::number(connection.Port()));
}

void TMainShell::UpdateStatusBar()
{
    StatusPanel0->SetText(StatusTextFor(ShownConnection(), FLogonDialog.Username()));
    StatusPanel1->SetPicture(Icons::Pixmap(ConnectImageName(), 16));
    StatusPanel1->SetText(ConnectDescription());
    // On a test connection both panels' text turns red; otherwise an invalid QColor is passed.
    const QColor colour = FIsTest ? QColor(Qt::red) : QColor();
    StatusPanel0->SetTextColour(colour);
    StatusPanel1->SetTextColour(colour);
}
