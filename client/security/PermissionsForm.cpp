/*
 * Builds the permissions dialog and drives it: a list of users or groups on the left, a tree of
 * registered objects with a box per right on the right. Showing the dialog fills the tree and the
 * list; selecting a name loads that name's rights into the tree; an administrator's ticks mark the
 * form changed and enable Apply. FShownName and FShownOwner remember whose rights the tree holds,
 * so a pending change can be saved under them when the selection moves on. Programmatic updates to
 * the tree and list run with their signals blocked, so only the user's actions reach the handlers.
 */
#include "client/security/PermissionsForm.h"

#include "client/security/DialogControls.h"
#include "client/security/PermissionTree.h"
#include "client/security/PermissionTreeDelegate.h"
#include "client/security/Security.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace DialogControls;

namespace Tree = ::PermissionTree;

// Asked when the user leaves a name whose shown rights were edited.
const QString TPermissionsForm::ChangedQuestion =
    u"Permissions for this User/Group have changed. Do you want to save these changes?"_s;

TPermissionsForm::TPermissionsForm(TSecurity& security, TPrompts& prompts, QWidget* owner)
    : QDialog(owner)
    , PageControl(Named(new QTabWidget(this), u"PageControl"_s))
    , PermissionsPage(Named(new QWidget(PageControl), u"PermissionsPage"_s))
    , UserGroupList(Named(new QListWidget(PermissionsPage), u"UserGroupList"_s))
    , PermissionTree(Named(new QTreeWidget(PermissionsPage), u"PermissionTree"_s))
    , ShowBox(Named(new QGroupBox(u"Show"_s, PermissionsPage), u"ShowBox"_s))
    , ShowUsers(Named(new QRadioButton(u"&Users"_s, ShowBox), u"ShowUsers"_s))
    , ShowGroups(Named(new QRadioButton(u"&Groups"_s, ShowBox), u"ShowGroups"_s))
    , OKBtn(Named(new QPushButton(u"&OK"_s, this), u"OKBtn"_s))
    , CancelBtn(Named(new QPushButton(u"&Cancel"_s, this), u"CancelBtn"_s))
    , ApplyBtn(Named(new QPushButton(u"&Apply"_s, this), u"ApplyBtn"_s))
    , FSecurity(security)
    , FPrompts(prompts)
{
    setObjectName(u"PermissionsForm"_s);
    setWindowTitle(u"User and Group Permissions"_s);
    BuildPermissionsPage();
    PageControl->addTab(PermissionsPage, u"Permissions"_s);

    OKBtn->setDefault(true);
    ApplyBtn->setEnabled(false);
    connect(OKBtn, &QPushButton::clicked, this, &TPermissionsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBtn, &QPushButton::clicked, this, &TPermissionsForm::ApplyBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {OKBtn, CancelBtn, ApplyBtn})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    // Fixed once: the lists fill later without moving anything.
    setFixedSize(sizeHint());
}

TPermissionsForm::~TPermissionsForm() = default;

void TPermissionsForm::BuildPermissionsPage()
{
    UserGroupList->setSelectionMode(QAbstractItemView::SingleSelection);
    UserGroupList->setFixedWidth(160);
    connect(UserGroupList, &QListWidget::itemSelectionChanged, this,
            &TPermissionsForm::UserGroupListClick);
    BuildTree();

    ShowUsers->setChecked(true);
    auto* show = new QHBoxLayout(ShowBox);
    show->addWidget(ShowUsers);
    show->addWidget(ShowGroups);
    for (QRadioButton* radio : {ShowUsers, ShowGroups})
        connect(radio, &QRadioButton::clicked, this, &TPermissionsForm::ShowUsersClick);

    auto* layout = new QGridLayout(PermissionsPage);
    layout->addWidget(BuddyLabel(u"User/Group &Name"_s, UserGroupList), 0, 0);
    layout->addWidget(BuddyLabel(u"&Object Name"_s, PermissionTree), 0, 1);
    layout->addWidget(UserGroupList, 1, 0);
    layout->addWidget(PermissionTree, 1, 1, 2, 1);
    layout->addWidget(ShowBox, 2, 0);
}

void TPermissionsForm::BuildTree()
{
    Tree::SetupColumns(*PermissionTree);
    PermissionTree->setRootIsDecorated(false);
    PermissionTree->setColumnWidth(Tree::NameColumn, 170);
    for (const TRight right : AllRights)
        PermissionTree->setColumnWidth(Tree::RightColumn(right), 55);
    PermissionTree->setMinimumSize(420, 330);
    // The tree owns the delegate. Its callback uses PermissionTreeEditing, so a box can be toggled
    // only for a right the object allows.
    PermissionTree->setItemDelegate(new TPermissionTreeDelegate(
        [this](const QModelIndex& index) {
            const QTreeWidgetItem* node = PermissionTree->itemFromIndex(index);
            // itemFromIndex can give null, and a null node is refused.
            return node && PermissionTreeEditing(*node, index.column());
        },
        PermissionTree));
    connect(PermissionTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        // Only the four right columns count as an edit.
        if (column >= Tree::ReadColumn && column <= Tree::DeleteColumn)
            UpdatePermissionCheck();
    });
}

void TPermissionsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring from minimized, keeps the tree and list as they are;
    // each programmatic show rebuilds both.
    if (event->spontaneous())
        return;
    {
        // Blocked so that building the nodes and unticking their boxes does not reach
        // UpdatePermissionCheck and mark the form changed.
        const QSignalBlocker quiet(PermissionTree);
        FSecurity.Permissions().FillTree(FSecurity.RegisteredObjects(), *PermissionTree);
    }
    PermissionTree->expandAll();
    ShowUsersClick();
}

TPermissionOwner TPermissionsForm::Owner() const
{
    return ShowGroups->isChecked() ? TPermissionOwner::Group : TPermissionOwner::User;
}

void TPermissionsForm::ShowUsersClick()
{
    QStringList names;
    RunHandler(FPrompts, [&] {
        if (Owner() == TPermissionOwner::Group)
            FSecurity.GetGroupList(names);
        else
            FSecurity.GetUserList(names);
    });
    // Blocked so that clearing the list does not reach UserGroupListClick; the tree keeps the
    // rights of the name shown before.
    const QSignalBlocker quiet(UserGroupList);
    UserGroupList->clear();
    UserGroupList->addItems(names);
}

QString TPermissionsForm::SelectedName() const
{
    const QList<QListWidgetItem*> selected = UserGroupList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TPermissionsForm::UserGroupListClick()
{
    const QString name = SelectedName();
    // An empty name means the selection was cleared; the shown name comes back when SelectShown
    // restores the selection, and neither needs a reload.
    if (name.isEmpty() || name == FShownName)
        return;
    if (FChanged && !FShownName.isEmpty()) {
        switch (FPrompts.ConfirmYesNoCancel(ChangedQuestion)) {
        case TPromptAnswer::Yes:
            // The pending edits are saved under the name and owner they were loaded for, since the
            // Users/Groups choice may have changed since.
            if (!SaveAll(FShownName, FShownOwner)) {
                // When the save fails, the selection goes back to the shown name and the tree
                // keeps the unsaved edits.
                SelectShown();
                return;
            }
            break;
        case TPromptAnswer::No:
            break;
        // Cancel, or any answer other than Yes or No, keeps the current name and its edits.
        default:
            SelectShown();
            return;
        }
    }
    Load(name);
}

void TPermissionsForm::Load(const QString& name)
{
    {
        // Blocked so the ticks that ShowPermissions sets do not count as user edits.
        const QSignalBlocker quiet(PermissionTree);
        RunHandler(FPrompts,
                   [&] { FSecurity.Permissions().ShowPermissions(name, *PermissionTree); });
    }
    FShownName = name;
    FShownOwner = Owner();
    // Rights that were just loaded are unchanged, so Apply is disabled.
    SetChanged(false);
}

void TPermissionsForm::SelectShown()
{
    // Blocked so that reselecting does not run UserGroupListClick again.
    const QSignalBlocker quiet(UserGroupList);
    const QList<QListWidgetItem*> shown = UserGroupList->findItems(FShownName, Qt::MatchExactly);
    // The shown name may be missing from the list, for example after switching between users and
    // groups, and then nothing is selected.
    if (shown.isEmpty())
        UserGroupList->clearSelection();
    else
        UserGroupList->setCurrentItem(shown.first());
}

bool TPermissionsForm::PermissionTreeEditing(const QTreeWidgetItem& node, int column) const
{
    if (column < Tree::ReadColumn || column > Tree::DeleteColumn)
        return false;
    // For allowed "3" (Read and Edit) and the Insert column 4, the right index is 2 and the bit is
    // 4; 3 & 4 is 0, so the box cannot be toggled. Empty text parses as 0 and locks every box.
    const int allowed = node.text(Tree::AllowedColumn).toInt();
    return (allowed & RightBit(static_cast<TRight>(column - Tree::ReadColumn))) != 0;
}

void TPermissionsForm::UpdatePermissionCheck()
{
    // A non-administrator's ticks never enable Apply or trigger the save question.
    if (FAdministrator)
        SetChanged(true);
}

void TPermissionsForm::SetChanged(bool changed)
{
    FChanged = changed;
    ApplyBtn->setEnabled(changed);
}

bool TPermissionsForm::SaveAll(const QString& name, TPermissionOwner owner)
{
    return RunHandler(FPrompts,
                      [&] { FSecurity.Permissions().SaveAll(name, owner, *PermissionTree); });
}

bool TPermissionsForm::SaveSelected()
{
    const QString name = SelectedName();
    // With nothing selected no save is attempted, and the form still counts as unchanged, so OK
    // closes.
    if (!name.isEmpty() && !SaveAll(name, Owner()))
        return false;
    SetChanged(false);
    return true;
}

void TPermissionsForm::ApplyBtnClick()
{
    // On failure SetChanged is not reached, so Apply stays enabled.
    SaveSelected();
}

void TPermissionsForm::OKBtnClick()
{
    // The dialog stays open when the save fails.
    if (SaveSelected())
        accept();
}
