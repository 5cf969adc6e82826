// The button bar, the work screens and the commands of the main window.

#include "client/analysis/AnalysisFrame.h"
#include "client/calllogging/CallLoggingFrame.h"
#include "client/calllogging/RegularsFrame.h"
#include "client/customers/CustomerFrame.h"
#include "client/data/MainData.h"
#include "client/data/ShownFailure.h"
#include "client/dispatch/DispatchingFrame.h"
#include "client/find/FindForm.h"
#include "client/framework/BaseFrame.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/invoicing/InvoiceFrame.h"
#include "client/people/DriverFrame.h"
#include "client/search/QuickSearch.h"
#include "client/security/PermissionObjects.h"
#include "client/security/Permissions.h"
#include "client/shell/ButtonBar.h"
#include "client/shell/Icons.h"
#include "client/shell/MainShell.h"
#include "client/tables/TimeFrameFrame.h"
#include "client/tables/ZoneFrame.h"
#include "client/ui/prompts/Prompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// These are indices into Groups(), in the same order. BuildButtonBar relies on each button's Group
// equalling its group's position there.
enum TGroupIndex { MainGroup = 0, MaintenanceGroup = 1, InvoicingGroup = 2 };

struct TGroupDefinition {
    QString Name;
    QString Caption;
    // Hidden when none of its buttons with a right of their own is visible.
    bool HiddenWhenEmpty;
};

const QList<TGroupDefinition>& Groups()
{
    // Only Main stays visible regardless of rights; Maintenance and Invoicing disappear when the
    // user may read none of their rights-checked buttons.
    static const QList<TGroupDefinition> groups = {
        {u"Header1"_s, u"Main"_s, false},
        {u"Header2"_s, u"Maintenance"_s, true},
        {u"Header3"_s, u"Invoicing"_s, true},
    };
    return groups;
}

// A button with NoPermission skips the rights check. It stays visible and does not count towards
// its group's visibility.
constexpr int NoPermission = 0;
// NoTag leaves the invoice mode as it is when the button is used.
constexpr int NoTag = -1;

} // namespace

// One button of the bar: its work screen, or none while this version lacks the screen.
struct TMainShell::TScreenButton {
    QString Name;
    QString Caption;
    QString Picture;
    int Group;
    int Permission;
    const QMetaObject* Screen;
    int Tag = NoTag;
    bool Enabled = true;
};

const QList<TMainShell::TScreenButton>& TMainShell::ScreenButtons()
{
    using namespace PermissionObject;
    // A button without a screen says its screen comes in a later version.
    static const QList<TScreenButton> buttons = {
        {u"CallLoggingBtn"_s, u"Call Logging"_s, u"CallLogging"_s, MainGroup, CallLogging,
         &TCallLoggingFrame::staticMetaObject},
        {u"DispatchingBtn"_s, u"Dispatching"_s, u"Dispatching"_s, MainGroup, Dispatching,
         &TDispatchingFrame::staticMetaObject},
        {u"CustomerBtn"_s, u"Customers"_s, u"Customers"_s, MainGroup, Customers,
         &TCustomerFrame::staticMetaObject},
        {u"DriversBtn"_s, u"Drivers"_s, u"Drivers"_s, MainGroup, Drivers,
         &TDriverFrame::staticMetaObject},
        {u"ReportingBtn"_s, u"Reporting"_s, u"Reporting"_s, MainGroup, Reporting, nullptr, NoTag,
         false},
        {u"RegularsBtn"_s, u"Regulars"_s, u"Regulars"_s, MainGroup, Regulars,
         &TRegularsFrame::staticMetaObject},
        {u"ZoneBtn"_s, u"Zones"_s, u"Zones"_s, MaintenanceGroup, Zones,
         &TZoneFrame::staticMetaObject},
        {u"TimeFrameBtn"_s, u"Time Frames"_s, u"TimeFrames"_s, MaintenanceGroup, TimeFrames,
         &TTimeFrameFrame::staticMetaObject},
        {u"InvCustomerBtn"_s, u"Customer"_s, u"InvCustomer"_s, InvoicingGroup, CustomerInvoices,
         &TInvoiceFrame::staticMetaObject, 0},
        {u"InvDriverBtn"_s, u"Driver"_s, u"InvDriver"_s, InvoicingGroup, DriverInvoices,
         &TInvoiceFrame::staticMetaObject, 1},
        {u"btnAnalysis"_s, u"Analysis"_s, u"Analysis"_s, InvoicingGroup, NoPermission,
         &TAnalysisFrame::staticMetaObject},
    };
    return buttons;
}

void TMainShell::BuildButtonBar()
{
    QList<QPushButton*> headers;
    for (const TGroupDefinition& group : Groups()) {
        headers << ButtonBar->AddGroup(group.Name, group.Caption);
        // Each group walks the whole button list. headers.size() - 1 is the index of the header
        // just added, so a button lands under the header whose position equals its Group.
        for (const TScreenButton& button : ScreenButtons()) {
            if (button.Group != headers.size() - 1)
                continue;
            QToolButton* widget =
                ButtonBar->AddButton(button.Name, button.Caption, Icons::Icon(button.Picture));
            widget->setEnabled(button.Enabled);
            // The captured reference points into ScreenButtons' static list, which lasts for the
            // whole run.
            connect(widget, &QToolButton::clicked, this,
                    [this, &button] { OpenScreenButton(button); });
        }
    }
    Header1 = headers.at(MainGroup);
    Header2 = headers.at(MaintenanceGroup);
    Header3 = headers.at(InvoicingGroup);
    // Docked without a title: the bar is fixed at the left.
    auto* dock = new QDockWidget(this);
    dock->setObjectName(u"ButtonBarDock"_s);
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setWidget(ButtonBar);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    connect(actToggleButtonMenu, &QAction::toggled, dock, &QWidget::setVisible);
}

void TMainShell::ApplyButtonPermissions()
{
    const TPermissions& permissions = FLogonDialog.Permissions();
    // There is one flag per group, set once any of its rights-checked buttons turns out visible.
    // In Maintenance, read rights on Zones but not Time Frames leave one button and its header;
    // with neither right, the header is hidden too.
    QList<bool> groupHasButtons(Groups().size(), false);
    for (const TScreenButton& button : ScreenButtons()) {
        if (button.Permission == NoPermission)
            continue;
        const bool visible = permissions.HasPermission(button.Permission, TRight::Read);
        findChild<QToolButton*>(button.Name)->setVisible(visible);
        groupHasButtons[button.Group] = groupHasButtons[button.Group] || visible;
    }
    const QList<QPushButton*> headers = {Header1, Header2, Header3};
    for (int group = 0; group < Groups().size(); ++group) {
        // Main's header is never touched here. Analysis has no right of its own, so Invoicing is
        // hidden when both invoice rights are missing, Analysis included.
        if (Groups().at(group).HiddenWhenEmpty)
            ButtonBar->SetGroupVisible(headers.at(group), groupHasButtons.at(group));
    }
}

void TMainShell::OpenScreenButton(const TScreenButton& button)
{
    // The mode is set before opening, because both invoice buttons open the one TInvoiceFrame
    // class and FInvoiceMode, returned by InvoiceMode(), is all that tells them apart.
    if (button.Tag != NoTag)
        FInvoiceMode = button.Tag;
    if (!button.Screen) {
        NotAvailable(button.Caption);
        return;
    }
    TGenericMDIChildForm* child = OpenWorkScreen(*button.Screen);
    // Only the Customers button jumps to the user's default customer, and only when one has been
    // loaded.
    if (child && button.Permission == PermissionObject::Customers && !FDefaultCustomerID.isEmpty())
        child->Frame().ShowEntry({FDefaultCustomerID});
}

void TMainShell::NotAvailable(const QString& caption)
{
    FPrompts.Information(NotAvailableMessage(caption));
}

TGenericMDIChildForm* TMainShell::OpenWorkScreen(const QMetaObject& screenClass)
{
    // While offline, the logon runs first and events are pumped until connecting stops or the
    // program is told to end. WaitForMoreEvents makes each pass block until something happens
    // instead of spinning.
    if (!FOnline) {
        ConnectAndLogon();
        while (FConnecting && !FEnded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (FEnded)
            return nullptr;
    }
    setUpdatesEnabled(false);
    // An open screen of the class is brought forward instead of a second one being created.
    // Painting stays off until it is maximised and active.
    TGenericMDIChildForm* child = TGenericMDIChildForm::Find(*MdiArea, screenClass);
    if (!child)
        child = TGenericMDIChildForm::Create(*MdiArea, *this, screenClass);
    if (child) {
        child->showMaximized();
        MdiArea->setActiveSubWindow(child);
    }
    setUpdatesEnabled(true);
    return child;
}

void TMainShell::ShowFoundJobs(const QStringList& keys, bool archived)
{
    TGenericMDIChildForm* child = OpenWorkScreen(TCallLoggingFrame::staticMetaObject);
    // The job number and date are needed at positions 0 and 1. Fewer keys, such as SingleRowKeys'
    // empty answer for a customer row, only open Call Logging.
    if (!child || keys.size() < 2)
        return;
    static_cast<TCallLoggingFrame&>(child->Frame()).ShowJob(keys.at(0), keys.at(1), archived);
}

void TMainShell::RunFind()
{
    // The Find form is created, and its search definitions loaded, once; it is then kept with its
    // entries between uses.
    if (!FFindForm) {
        FFindForm = new TFindForm(*this, this);
        FFindForm->LoadSearchDefinitions();
    }
    if (FPrompts.ShowModal(*FFindForm) != QDialog::Accepted)
        return;
    const QStringList keys = FFindForm->SelectedKeys();
    if (keys.isEmpty())
        return;
    // The first tab finds jobs, the second customers; other tabs lead nowhere.
    switch (FFindForm->SearchPageControl->currentIndex()) {
    case 0:
        ShowFoundJobs(keys, FFindForm->SelectedArchived());
        break;
    case 1:
        if (TGenericMDIChildForm* child = OpenWorkScreen(TCustomerFrame::staticMetaObject))
            child->Frame().ShowEntry(keys);
        break;
    default:
        break;
    }
}

void TMainShell::NewCommand()
{
    if (auto* child = qobject_cast<TGenericMDIChildForm*>(MdiArea->activeSubWindow())) {
        child->New();
        return;
    }
    // Only when no window at all is open does New open Call Logging and start an entry there.
    // Otherwise, without an active work screen form, it does nothing.
    if (MdiArea->subWindowList().isEmpty()) {
        if (TGenericMDIChildForm* child = OpenWorkScreen(TCallLoggingFrame::staticMetaObject))
            child->New();
    }
}

void TMainShell::SaveCommand()
{
    if (auto* child = qobject_cast<TGenericMDIChildForm*>(MdiArea->activeSubWindow()))
        child->Save();
}

void TMainShell::CloseCommand()
{
    // Without an active child, Close closes the main window itself, which goes through closeEvent.
    if (QMdiSubWindow* child = MdiArea->activeSubWindow())
        child->close();
    else
        close();
}

void TMainShell::AdminGate(const std::function<void()>& dialog)
{
    bool administrator = false;
    // A question that reached no server leaves the menu item doing nothing more.
    if (!Guarded(FPrompts,
                 [&] { administrator = FLogonDialog.UserInGroup(FLogonDialog.AdminAccount()); }))
        return;
    if (!administrator) {
        FPrompts.Warning(NoPermissionMessage());
        return;
    }
    dialog();
}

void TMainShell::RestartServer()
{
    if (!FPrompts.ConfirmYesNo(RestartQuestion()))
        return;
    QString password;
    // A cancelled password prompt clears the text, and the request is still sent, with an empty
    // password.
    if (!FPrompts.Input(u"Restart Server"_s, u"Password"_s, true, &password))
        password.clear();
    Guarded(FPrompts, [&] { FData.DBConnection.SendCodedMessage(9999, password); });
}

QStringList TMainShell::SingleRowKeys(TDBQuery& tbQuickSearch)
{
    if (tbQuickSearch.FieldByName(u"SearchType"_s).AsString() != u"Job"_s)
        return {};
    return {tbQuickSearch.Field(0).AsString(), tbQuickSearch.Field(1).AsString()};
}

void TMainShell::QuickSearch(const QString& text)
{
    if (text.isEmpty())
        return;
    // Users without the right to view all customers pass their settings' user name to the search;
    // those with it pass an empty string.
    const bool seesAll =
        FLogonDialog.Permissions().HasPermission(PermissionObject::ViewAllCustomers, TRight::Read);
    // Text that converts to a non-zero number searches job references. "1234" uses JobRef, while
    // "Smith", "0" or "12a", which all convert to 0, use JobCustomer.
    const QuickSearch::TFound found =
        QuickSearch::Run(FData.tbQuickSearch, FPrompts, this, text,
                         text.toInt() != 0 ? u"JobRef"_s : u"JobCustomer"_s,
                         seesAll ? QString() : FSettings.DatabaseSettings().UserName,
                         [this](TDBQuery& row) { return SingleRowKeys(row); });
    // When nothing matched, focus returns to the box so the user can edit the text and try again.
    if (found.NoRows)
        edQuickSearch->setFocus();
    if (found.Keys.isEmpty())
        return;
    // Only searches that yield keys reach the history.
    AddToQuickSearchHistory(text);
    ShowFoundJobs(found.Keys, false);
}

void TMainShell::AddToQuickSearchHistory(const QString& text)
{
    // MatchFixedString compares without regard to case.
    if (edQuickSearch->findText(text, Qt::MatchFixedString) < 0)
        edQuickSearch->insertItem(0, text);
}
