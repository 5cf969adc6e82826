#pragma once

#include "client/data/ConnectionHost.h"
#include "client/framework/MainShellApi.h"
#include "client/framework/Settings.h"
#include "client/help/HelpSystem.h"
#include "client/security/AstaSecurity.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAction;
class QComboBox;
class QMdiArea;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class TButtonBar;
class TCheckUpdateForm;
class TConnectingForm;
class TFindForm;
class TStatusPanel;

// The main window: hosts every work screen as a child window, drives the connect-and-logon
// sequence through the data module's connection, offers the work areas the user's rights
// allow, and carries the menus, the tool bar with the quick search and the connection's
// status. It stays hidden until the first verified logon.
class TMainShell : public QMainWindow, public IMainShell, public IConnectionHost {
    Q_OBJECT
public:
    // Where the window keeps its settings and finds the connection list.
    struct TPlaces {
        QString SettingsFile;
        // The connection.dat of each that holds one, joined in this order.
        QStringList ConnectionFolders;
    };

    // The settings in the user's configuration folder; connection.dat beside the program, in
    // the same configuration folder and in the system's (/etc/kivo when installed).
    static TPlaces DefaultPlaces();
    // connection.dat of each folder, in order.
    static QStringList ConnectionFiles(const QStringList& folders);

    static QString StatusTextFor(const QString& connectionName, const QString& userName);
    static QString NoResultsMessage();
    static QString NoPermissionMessage();
    static QString RestartQuestion();
    // The information shown for a work area that this version does not have yet.
    static QString NotAvailableMessage(const QString& caption);

    // FormCreate: reads the settings, loads the connection list, presets the logon and
    // switches on the start timer.
    TMainShell(TMainData& data, TPrompts& prompts, const TPlaces& places = DefaultPlaces(),
               QWidget* parent = nullptr);
    ~TMainShell() override;

    // Presets the logon as the settings would (empty texts leave the settings' values).
    void PresetLogon(const QString& connection, const QString& userName);

    // ---- State ----
    QString ConnectionName() const { return FConnectionName; }
    // What the status bar names: ConnectionName, and while online the host and port reached
    // when the name lists several servers ("Office (kivo2.example:9000)").
    QString ShownConnection() const;
    QString PortText() const { return FPortText; }
    bool Online() const { return FOnline; }
    // "ONLINE" or "OFFLINE": the picture of the status bar.
    QString ConnectImageName() const;
    // "Working Online" or "Working Offline".
    QString ConnectDescription() const;
    void SetInvoiceMode(int mode) { FInvoiceMode = mode; }
    // True once the program was told to end.
    bool Ended() const { return FEnded; }
    TAstaSecurity& LogonDialog() { return FLogonDialog; }

    // ---- IConnectionHost ----
    bool Connecting() const override { return FConnecting; }
    bool ConnectAndLogon() override;
    void SetConnectionState(bool offline) override;
    void ShowMainWindow() override;
    void EndProgram() override;

    // ---- IMainShell ----
    TGenericMDIChildForm* OpenWorkScreen(const QMetaObject& screenClass) override;
    void ShowFoundJobs(const QStringList& keys, bool archived) override;
    void RunFind() override;
    QString DefaultCustomerID() const override { return FDefaultCustomerID; }
    QString DefaultCustomerName() const override { return FDefaultCustomerName; }
    bool IsTest() const override { return FIsTest; }
    int InvoiceMode() const override { return FInvoiceMode; }
    TMainData& Data() override { return FData; }
    TSettings& Settings() override { return FSettings; }
    TSecurity& Security() override { return FLogonDialog; }
    TPrompts& Prompts() override { return FPrompts; }

    // ---- Commands ----
    void NewCommand();
    void SaveCommand();
    void CloseCommand();
    // The two security administration items: administrators only.
    // Runs the dialog for members of Admin; others are told they may not.
    void AdminGate(const std::function<void()>& dialog);
    void RestartServer();
    void QuickSearch(const QString& text);
    // The keys of a quick search's single row: job number and date of a job row, nothing
    // for a customer row.
    static QStringList SingleRowKeys(TDBQuery& tbQuickSearch);
    void LoadDefaultCustomer(const QString& userName);
    // The Options dialog, modal.
    void ShowOptions();
    // The About box, modal.
    void ShowAbout();
    // Starts an update check on the update window, created on first use; a silent check says
    // nothing when there is no update.
    void CheckForUpdate(bool silent);
    // Null until the first update check.
    TCheckUpdateForm* UpdateWindow() const { return FUpdateWindow; }
    // Null until Find is first used.
    TFindForm* FindForm() const { return FFindForm; }
    // Help Topics: the guide at the page of the active window's help context number.
    void HelpTopics();
    // The window whose help the menu's F1 shows: a modal dialog, else the active work screen,
    // else the main window. Other windows' F1 is caught by the event filter.
    QWidget* HelpWindow() const;
    THelpSystem& Help() { return FHelp; }
    void SetHelp(THelpSystem help) { FHelp = std::move(help); }

    QMdiArea* const MdiArea;
    TButtonBar* const ButtonBar;
    QToolBar* const tbStandard;
    QComboBox* const edQuickSearch;
    QAction* const actToggleButtonMenu;
    TStatusPanel* const StatusPanel0;
    TStatusPanel* const StatusPanel1;
    QPushButton* Header1 = nullptr;
    QPushButton* Header2 = nullptr;
    QPushButton* Header3 = nullptr;
    // Starts the logon once the message loop runs.
    QTimer Timer1;
    // The silent update check, once, a second after the window is first shown.
    QTimer Timer2;

signals:
    // Emitted when the program is to end: logon given up, third rejected login, the main
    // window closed.
    void EndRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TScreenButton;
    static const QList<TScreenButton>& ScreenButtons();

    void FormCreate();
    void FormShow();
    void FormClose();
    void BuildMenus();
    QMenu* BuildFileMenu();
    QMenu* BuildEditMenu();
    QMenu* BuildToolsMenu();
    QMenu* BuildWindowMenu();
    QMenu* BuildHelpMenu();
    void BuildToolBar();
    void BuildButtonBar();
    void BuildStatusBar();
    QAction* AddAction(QMenu* menu, const QString& caption, const QString& hint,
                       const QKeySequence& shortcut, std::function<void()> handler);
    void NotAvailable(const QString& caption);
    void ForwardToFocus(const char* slot);
    void FillWindowMenu(QMenu* menu);
    void TileWindows(Qt::Orientation orientation);
    void MinimizeAll();

    void OpenScreenButton(const TScreenButton& button);
    void ApplyButtonPermissions();
    void AddToQuickSearchHistory(const QString& text);
    void ShowConnectingForm(const QString& connection);
    void RemoveConnectingForm();
    void UpdateStatusBar();
    void WriteSettings();
    void RestorePlacement();
    void SavePlacement();

    TMainData& FData;
    TPrompts& FPrompts;
    TPlaces FPlaces;
    TSettings FSettings;
    TAstaSecurity FLogonDialog;
    THelpSystem FHelp;
    QPointer<TConnectingForm> FConnectingForm;
    // A child of the window: destroyed with it.
    TCheckUpdateForm* FUpdateWindow = nullptr;
    // A child of the window, kept with its entries and results until the program ends.
    TFindForm* FFindForm = nullptr;
    QString FConnectionName;
    QString FPortText;
    QString FDefaultCustomerID;
    QString FDefaultCustomerName;
    bool FIsTest = false;
    int FInvoiceMode = 0;
    bool FOnline = false;
    bool FConnecting = false;
    // The data module's count of login answers when the running logon started: a rejected
    // login leaves no other trace, and its answer must let the next logon through.
    int FLoginAnswersAtStart = -1;
    bool FShownOnce = false;
    bool FEnded = false;
};
