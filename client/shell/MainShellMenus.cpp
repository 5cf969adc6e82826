// The menu bar of the main window.

#include "client/shell/MainShell.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::Literals::StringLiterals;

// The hint serves as both status tip and tooltip. An empty key sequence leaves the action without
// a shortcut. The shell is the context of the connection, so the handler is disconnected when the
// shell is destroyed.
QAction* TMainShell::AddAction(QMenu* menu, const QString& caption, const QString& hint,
                               const QKeySequence& shortcut, std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    action->setStatusTip(hint);
    action->setToolTip(hint);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, std::move(handler));
    return action;
}

void TMainShell::BuildMenus()
{
    // The menus appear left to right in the order they are added.
    menuBar()->setObjectName(u"MenuBar"_s);
    menuBar()->addMenu(BuildFileMenu());
    menuBar()->addMenu(BuildEditMenu());
    menuBar()->addMenu(BuildToolsMenu());
    menuBar()->addMenu(BuildWindowMenu());
    menuBar()->addMenu(BuildHelpMenu());
}

QMenu* TMainShell::BuildFileMenu()
{
    auto* menu = new QMenu(u"&File"_s, this);
    AddAction(menu, u"&New"_s, u"New"_s, QKeySequence(u"Ctrl+N"_s), [this] { NewCommand(); });
    AddAction(menu, u"&Save"_s, u"Save"_s, QKeySequence(u"Ctrl+S"_s), [this] { SaveCommand(); });
    // Print and Preview act on nothing yet; they keep their places.
    AddAction(menu, u"Print"_s, u"Print"_s, QKeySequence(u"Ctrl+P"_s), [] {});
    AddAction(menu, u"Preview"_s, u"Print Preview"_s, {}, [] {});
    AddAction(menu, u"Close"_s, u"Close Active Window"_s, {}, [this] { CloseCommand(); });
    return menu;
}

// Calls a no-argument method of the focused widget by name; for example, "copy" is looked up as
// "copy()". Any widget without that method, or no focus at all, is left alone, so Qt never reports
// a failed invoke.
void TMainShell::ForwardToFocus(const char* slot)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus &&
        focus->metaObject()->indexOfMethod(QByteArray(QByteArray(slot) + "()").constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

QMenu* TMainShell::BuildEditMenu()
{
    auto* menu = new QMenu(u"&Edit"_s, this);
    // Each entry pairs a caption and key with the name of the focused widget's method that it
    // forwards to.
    const struct {
        QString Caption;
        QString Shortcut;
        const char* Slot;
    } edits[] = {{u"&Undo"_s, u"Ctrl+Z"_s, "undo"},
                 {u"Cu&t"_s, u"Ctrl+X"_s, "cut"},
                 {u"&Copy"_s, u"Ctrl+C"_s, "copy"},
                 {u"&Paste"_s, u"Ctrl+V"_s, "paste"}};
    for (const auto& edit : edits) {
        QAction* action = AddAction(menu, edit.Caption, {}, QKeySequence(edit.Shortcut),
                                    [this, slot = edit.Slot] { ForwardToFocus(slot); });
        // The focused editor handles the keys itself; the menu item is for the mouse.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    // Delete, like Print and Preview, has no action yet.
    AddAction(menu, u"Delete"_s, u"Delete"_s, {}, [] {});
    AddAction(menu, u"Find"_s, u"Find"_s, QKeySequence(u"Ctrl+F"_s), [this] { RunFind(); });
    return menu;
}

QMenu* TMainShell::BuildToolsMenu()
{
    auto* menu = new QMenu(u"&Tools"_s, this);
    QMenu* security = menu->addMenu(u"Sec&urity"_s);
    // Only the two permission dialogs pass through AdminGate; changing a password and listing who
    // is logged on open directly.
    AddAction(security, u"User and Group &Permissions"_s, {}, {},
              [this] { AdminGate([this] { FLogonDialog.PermissionsDialog(this); }); });
    AddAction(security, u"User and Group &Accounts"_s, {}, {},
              [this] { AdminGate([this] { FLogonDialog.AccountsDialog(this); }); });
    AddAction(security, u"Change Pa&ssword"_s, {}, {},
              [this] { FLogonDialog.ChangePasswordDialog(this); });
    AddAction(security, u"&Who's Logged On"_s, {}, {},
              [this] { FLogonDialog.WhoIsOnDialog(this); });
    AddAction(menu, u"Restart Server"_s, {}, {}, [this] { RestartServer(); });
    AddAction(menu, u"&Options"_s, {}, {}, [this] { ShowOptions(); });
    AddAction(menu, u"&Check For Update"_s, {}, {}, [this] { CheckForUpdate(false); });
    return menu;
}

QMenu* TMainShell::BuildWindowMenu()
{
    auto* menu = new QMenu(u"&Window"_s, this);
    // The menu is rebuilt just before each showing, so its list matches the current sub-windows
    // and the active one. The first fill gives the menu its items before it is ever opened.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowMenu(menu); });
    FillWindowMenu(menu);
    return menu;
}

void TMainShell::FillWindowMenu(QMenu* menu)
{
    // Removes the previous items. Actions owned by the menu and shown nowhere else are deleted.
    menu->clear();
    AddAction(menu, u"&Cascade"_s, {}, {}, [this] { MdiArea->cascadeSubWindows(); });
    // The labels name the shape of each window: horizontal strips come from stacking windows
    // vertically, and vertical strips from placing them side by side.
    AddAction(menu, u"Tile &Horizontally"_s, {}, {}, [this] { TileWindows(Qt::Vertical); });
    AddAction(menu, u"&Tile Vertically"_s, {}, {}, [this] { TileWindows(Qt::Horizontal); });
    AddAction(menu, u"&Arrange"_s, {}, {}, [this] { MdiArea->tileSubWindows(); });
    AddAction(menu, u"&Minimize All"_s, {}, {}, [this] { MinimizeAll(); });
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    if (!children.isEmpty())
        menu->addSeparator();
    for (QMdiSubWindow* child : children) {
        QAction* action = AddAction(menu, child->windowTitle(), {}, {},
                                    [this, child] { MdiArea->setActiveSubWindow(child); });
        action->setCheckable(true);
        action->setChecked(child == MdiArea->activeSubWindow());
    }
}

// Side by side along the orientation: Vertical stacks the windows top to bottom.
void TMainShell::TileWindows(Qt::Orientation orientation)
{
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    if (children.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int count = static_cast<int>(children.size());
    for (int index = 0; index < count; ++index) {
        QMdiSubWindow* child = children.at(index);
        // Restored to normal first, so that minimised or maximised windows take the geometry set
        // below.
        child->showNormal();
        if (orientation == Qt::Vertical) {
            // Integer division: a 700-pixel height with 3 windows gives 233 each, at 0, 233 and
            // 466. The leftover pixel stays empty.
            const int height = area.height() / count;
            child->setGeometry(0, index * height, area.width(), height);
        } else {
            const int width = area.width() / count;
            child->setGeometry(index * width, 0, width, area.height());
        }
    }
}

void TMainShell::MinimizeAll()
{
    for (QMdiSubWindow* child : MdiArea->subWindowList())
        child->showMinimized();
}

QMenu* TMainShell::BuildHelpMenu()
{
    auto* menu = new QMenu(u"&Help"_s, this);
    // F1 opens help for the window that HelpWindow picks: a modal dialog, the active child's
    // frame, or the shell itself.
    AddAction(menu, u"&Help Topics"_s, {}, QKeySequence(Qt::Key_F1), [this] { HelpTopics(); });
    AddAction(menu, u"&About..."_s, {}, {}, [this] { ShowAbout(); });
    return menu;
}
