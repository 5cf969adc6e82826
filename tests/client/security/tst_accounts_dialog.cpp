// The users-and-groups dialog against a real kivo-server: what it shows, the users, groups
// and memberships it changes, the protections of Admin, the password page, and what a user
// who is not an administrator can do there and on the server.

#include "client/data/DBConnection.h"
#include "client/security/AddGroupForm.h"
#include "client/security/AddUserForm.h"
#include "client/security/AstaSecurity.h"
#include "client/security/DragListBox.h"
#include "client/security/NameComboBox.h"
#include "client/security/PermissionTree.h"
#include "client/security/UserAndGroupAccountsForm.h"
#include "tests/client/security/SecurityFixture.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

using SecurityFixture::Module;
// Text of the warning expected whenever a removal would take the Admin user out of the Admin
// group; the tests register it with Expect just before the click that should raise it.
const QString AdminWarning = u"You cannot remove the Admin User from the Admin Group."_s;
// Message expected in every TDBError the server raises when a user who is not an administrator
// calls a changing method; serverRefusesNonAdministrators compares it exactly.
const QString Refusal =
    u"Only members of the group Admin may change users, groups and permissions"_s;

using TForm = TUserAndGroupAccountsForm;

// Seeds the server once, in initTestCase. Every test function then shares these rows, and changes
// carry over between functions and data rows. That is why most tests that change a password or
// delete something use a user or group that no other test touches.
void Fixture(TDatabase& db)
{
    // The tests also name Admin, Carol, Dave, Sales, Loaders and Pickers, which this function does
    // not add itself; they are expected from these base rows.
    SecurityFixture::Rows(db);
    using namespace FixtureRows;
    // Every user gets the same fixture password, so LogOn and the password checks can assume it
    // until a test changes it.
    for (const QString& user :
         {u"Mia"_s, u"Olga"_s, u"Pat"_s, u"Peg"_s, u"Una"_s, u"Vic"_s, u"Nora"_s, u"PageOk"_s,
          u"PageEmpty"_s, u"PageWrong"_s, u"PageCancel"_s})
        AddUser(db, user, SecurityFixture::Password);
    // Doomed Full and Doomed Empty exist only to be deleted by deleteGroupAsksByMembers, Ghost
    // only to be deleted under the dialog by serverErrorIsShownAndTheDialogStaysOpen, and Movers
    // gives the add tests a second group.
    for (const QString& group :
         {u"Drivers"_s, u"Doomed Full"_s, u"Doomed Empty"_s, u"Ghost"_s, u"Movers"_s})
        AddGroup(db, group);
    // Olga belongs to two groups, so choosingAUser can check that Member of lists them sorted
    // (Pickers before Sales) and not in the order they were added.
    AddMember(db, u"Olga"_s, u"Sales"_s);
    AddMember(db, u"Olga"_s, u"Pickers"_s);
    // With Una and Vic in it, Doomed Full has members, which selects the longer delete question;
    // Doomed Empty has none and gets the short one.
    AddMember(db, u"Una"_s, u"Doomed Full"_s);
    AddMember(db, u"Vic"_s, u"Doomed Full"_s);
}

// Returns item texts in display order. An empty list gives an empty QStringList, so it compares
// equal to QStringList() in QCOMPARE.
QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

// Types the name into the box as a user would.
void Choose(TNameComboBox& box, const QString& name)
{
    // The box is cleared first so the typed name replaces the current one instead of being
    // appended to it.
    box.lineEdit()->clear();
    // Key events go one character at a time, as from a keyboard; the "typed in lower case" row
    // relies on this to show that "olga" still chooses Olga.
    QTest::keyClicks(box.lineEdit(), name);
}

// Gives the viewport point of the item whose text matches exactly, for sending mouse events to it.
QPoint Centre(QListWidget& list, const QString& name)
{
    const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
    // Aborts the run, because a click on a missing name would land on empty space and could pass
    // silently.
    if (found.isEmpty())
        qFatal("%s is not in the list", qPrintable(name));
    // Scrolling first keeps the rectangle inside the viewport; for an item scrolled out of view,
    // visualItemRect would lie outside it and the click would miss.
    list.scrollToItem(found.first());
    return list.visualItemRect(found.first()).center();
}

// Ctrl+clicks each name, so that exactly these are selected.
void Select(QListWidget& list, const QStringList& names)
{
    // Ctrl+click toggles an item, so the old selection is cleared first; otherwise items chosen
    // earlier would stay selected next to the new ones.
    list.clearSelection();
    for (const QString& name : names)
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(list, name));
}

// A plain double click on the item's centre, with no modifier keys.
void DoubleClick(QListWidget& list, const QString& name)
{
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, Centre(list, name));
}

// Drops what a drag from `source` carries onto `target`.
void Drop(const TDragListBox& source, TDragListBox& target)
{
    // DragData hands over a new QMimeData; the unique_ptr owns it and deletes it when Drop
    // returns, after both events have used it.
    std::unique_ptr<QMimeData> data(source.DragData());
    // A fixed point near the viewport's top-left corner, used for both the enter event and the
    // drop event.
    const QPoint at(10, 10);
    // The enter event comes first, as in a real drag, so the target sees the same sequence a mouse
    // drag would give before the drop arrives.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target.viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    // sendEvent delivers synchronously, so when Drop returns the target has handled the drop and
    // the tests can check the lists and the server at once.
    QApplication::sendEvent(target.viewport(), &drop);
}

// The ways the dialog joins a user to groups, or takes him out of them.
enum class TGesture { Button, DoubleClick, DropOnMemberOf, DropOnAvailable, DropOnGroupUsers };

} // namespace

// Registers TGesture with the meta-type system, which addColumn<TGesture> and QFETCH need to carry
// it as test data.
Q_DECLARE_METATYPE(TGesture)

class TestAccountsDialog : public QObject {
    Q_OBJECT

private:
    // Connects a security component for `user` to the current FPrompts, so its dialogs and
    // messages go to the script. It needs FPrompts to exist, which init ensures.
    std::unique_ptr<TAstaSecurity> Attach(TDBConnection& connection, const QString& user)
    {
        return SecurityFixture::Attach<TAstaSecurity>(*FPrompts, connection, user);
    }
    // Opens a separate connection as `user` with the fixture password. The result tests false when
    // the logon fails, which QVERIFY uses to check passwords.
    std::unique_ptr<TDBConnection> LogOn(const QString& user)
    {
        return SecurityFixture::LogOn(FServer, user, SecurityFixture::Password);
    }
    // Opens the dialog of the component; `user` works on it while it is shown, and the
    // dialog then closes with `result`.
    void Run(TSecurity& security, const std::function<void(TForm&)>& user,
             int result = QDialog::Rejected)
    {
        // The handler is registered before AccountsDialog because the dialog is shown inside that
        // call. Its return value becomes the dialog's result, so the default Rejected closes
        // without the OK path.
        FPrompts->AnswerDialog<TForm>([&](TForm& form) {
            form.show();
            user(form);
            form.hide();
            return result;
        });
        // Blocks until the scripted handler returns and the dialog has finished.
        security.AccountsDialog(nullptr);
    }
    // Reads memberships from the server, not from the dialog, and sorts them so they compare with
    // the dialog's sorted Member of list.
    QStringList GroupsOf(const QString& user)
    {
        QStringList groups;
        FAdmin->GetUserGroups(user, groups);
        groups.sort();
        return groups;
    }
    // Not sorted; opensWithEveryUserAndGroup sorts the result itself, and the other callers only
    // use contains.
    QStringList Users()
    {
        QStringList users;
        FAdmin->GetUserList(users);
        return users;
    }
    QStringList Groups()
    {
        QStringList groups;
        FAdmin->GetGroupList(groups);
        return groups;
    }

    // One server runs for the whole test case, so state left by a test function is seen by the
    // ones after it (Qt runs them in declaration order).
    TTestServer FServer;
    // The administrator's connection is kept across tests; only the security component on top of
    // it is rebuilt in init.
    std::unique_ptr<TDBConnection> FAdminConnection;
    // Rebuilt for every test function, so expectations registered by one test cannot be consumed
    // by the next.
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TAstaSecurity> FAdmin;

private slots:
    // The fixture must be prepared before Start; on failure the server log becomes the message.
    void initTestCase()
    {
        FServer.Prepare(Fixture);
        QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
        FAdminConnection = SecurityFixture::LogOnAdmin(FServer);
        QVERIFY(FAdminConnection);
    }

    void cleanupTestCase()
    {
        // The connection is closed while the server still runs, before Stop takes it away.
        FAdminConnection.reset();
        FServer.Stop();
    }

    void init()
    {
        // The prompts must exist before Attach, which hands *FPrompts to the new component.
        FPrompts = std::make_unique<TScriptedPrompts>();
        FAdmin = Attach(*FAdminConnection, u"Admin"_s);
    }

    void cleanup()
    {
        // The component goes first because it was attached to the prompts that are destroyed next.
        FAdmin.reset();
        FPrompts.reset(); // fails the test when scripted prompts were left unused
    }

    // The dialog must list every server user and group in sorted order, start with nothing chosen,
    // and on the Password page show the logged-on user.
    void opensWithEveryUserAndGroup()
    {
        QStringList users = Users();
        users.sort();
        QStringList groups = Groups();
        groups.sort();
        Run(*FAdmin, [&](TForm& form) {
            QCOMPARE(form.windowTitle(), u"Users and Groups"_s);
            QCOMPARE(form.PageControl->count(), 3);
            QCOMPARE(form.PageControl->tabText(0), u"Users"_s);
            QCOMPARE(form.PageControl->tabText(1), u"Groups"_s);
            QCOMPARE(form.PageControl->tabText(2), u"Password"_s);
            QVERIFY(form.Administrator());
            QCOMPARE(form.CurrentUserName->text(), u"Admin"_s);
            QCOMPARE(form.SelectedUserName->Entries(), users);
            QVERIFY(form.SelectedUserName->currentText().isEmpty());
            QCOMPARE(Texts(*form.AvailableGroups), groups);
            QCOMPARE(form.GroupName->Entries(), groups);
            // Member of stays empty until a user is chosen.
            QVERIFY(form.MemberOf->count() == 0);
            for (QPushButton* button : {form.NewUserBtn, form.AddGroupBtn, form.RemoveGroupBtn,
                                        form.ClearGroupBtn, form.NewGroupBtn})
                QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
            // Nothing chosen yet.
            for (QPushButton* button :
                 {form.DeleteUserBtn, form.ClearPasswordBtn, form.DeleteGroupBtn})
                QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        });
    }

    // Each row names what is typed, the groups then shown, and whether Delete and Clear Password
    // are enabled; Admin can have its password cleared but cannot be deleted.
    void choosingAUser_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("memberOf");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<bool>("canClearPassword");
        QTest::newRow("Admin: no Delete, Clear Password kept")
            << u"Admin"_s << QStringList{u"Admin"_s} << false << true;
        QTest::newRow("Olga") << u"Olga"_s << QStringList{u"Pickers"_s, u"Sales"_s} << true << true;
        QTest::newRow("typed in lower case")
            << u"olga"_s << QStringList{u"Pickers"_s, u"Sales"_s} << true << true;
        QTest::newRow("no groups") << u"Nora"_s << QStringList() << true << true;
    }

    // After each row's checks, emptying the name must again clear Member of and disable both user
    // buttons, whatever user was chosen.
    void choosingAUser()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, memberOf);
        QFETCH(bool, canDelete);
        QFETCH(bool, canClearPassword);
        Run(*FAdmin, [&](TForm& form) {
            Choose(*form.SelectedUserName, typed);
            QCOMPARE(Texts(*form.MemberOf), memberOf);
            QCOMPARE(form.DeleteUserBtn->isEnabled(), canDelete);
            QCOMPARE(form.ClearPasswordBtn->isEnabled(), canClearPassword);
            form.SelectedUserName->lineEdit()->clear();
            QCOMPARE(form.MemberOf->count(), 0);
            QVERIFY(!form.DeleteUserBtn->isEnabled());
            QVERIFY(!form.ClearPasswordBtn->isEnabled());
        });
    }

    // Each row pairs one way of joining with one way of leaving. A drop of Member of items onto
    // Users in Group counts as leaving, the same as a drop onto Available Groups.
    void addAndRemoveGroups_data()
    {
        QTest::addColumn<TGesture>("add");
        QTest::addColumn<TGesture>("remove");
        QTest::newRow("buttons") << TGesture::Button << TGesture::Button;
        QTest::newRow("double clicks") << TGesture::DoubleClick << TGesture::DoubleClick;
        QTest::newRow("drop on Member of, drop on Available Groups")
            << TGesture::DropOnMemberOf << TGesture::DropOnAvailable;
        QTest::newRow("drop on Member of, drop on Users in Group")
            << TGesture::DropOnMemberOf << TGesture::DropOnGroupUsers;
    }

    void addAndRemoveGroups()
    {
        QFETCH(TGesture, add);
        QFETCH(TGesture, remove);
        // Mia is reset on the server because the server persists between rows; each row then
        // starts from no groups, and `added` is her whole list.
        FAdmin->RemoveUserFromAllGroups(u"Mia"_s);
        // A double click chooses one group at a time.
        const QStringList added = add == TGesture::DoubleClick
                                      ? QStringList{u"Loaders"_s}
                                      : QStringList{u"Loaders"_s, u"Movers"_s};
        Run(*FAdmin, [&](TForm& form) {
            Choose(*form.SelectedUserName, u"Mia"_s);
            // Selection precedes every gesture. For the double-click row only Loaders is selected
            // and double-clicked, which is why `added` then holds one group.
            Select(*form.AvailableGroups, added);
            if (add == TGesture::Button)
                QTest::mouseClick(form.AddGroupBtn, Qt::LeftButton);
            else if (add == TGesture::DoubleClick)
                DoubleClick(*form.AvailableGroups, u"Loaders"_s);
            else
                Drop(*form.AvailableGroups, *form.MemberOf);
            // Both the list and the server change before the dialog closes, and Run closes it with
            // Rejected. This shows the dialog writes each change through to the server at once.
            QCOMPARE(Texts(*form.MemberOf), added);
            QCOMPARE(GroupsOf(u"Mia"_s), added);

            // Only Loaders is removed. It is first in `added` in every row, so the rest is
            // added.mid(1): {Movers} after two groups, empty after the double-click row.
            Select(*form.MemberOf, {u"Loaders"_s});
            if (remove == TGesture::Button)
                QTest::mouseClick(form.RemoveGroupBtn, Qt::LeftButton);
            else if (remove == TGesture::DoubleClick)
                DoubleClick(*form.MemberOf, u"Loaders"_s);
            else
                Drop(*form.MemberOf, remove == TGesture::DropOnAvailable ? *form.AvailableGroups
                                                                         : *form.GroupUserList);
            const QStringList left = added.mid(1);
            QCOMPARE(Texts(*form.MemberOf), left);
            QCOMPARE(GroupsOf(u"Mia"_s), left);
            // The lists themselves keep their names.
            QVERIFY(Texts(*form.AvailableGroups).contains(u"Loaders"_s));
        });
        // Only the dialog itself was shown, so no gesture raised a warning or an error.
        QCOMPARE(FPrompts->Shown().size(), 1);
    }

    // Tries Add with a group but no user, then Add with a user but no group, then Remove and Clear
    // while Mia has no groups; none of them may give Mia a group.
    void nothingToAddWithoutAUserOrAGroup()
    {
        FAdmin->RemoveUserFromAllGroups(u"Mia"_s);
        Run(*FAdmin, [&](TForm& form) {
            Select(*form.AvailableGroups, {u"Loaders"_s});
            QTest::mouseClick(form.AddGroupBtn, Qt::LeftButton);
            Choose(*form.SelectedUserName, u"Mia"_s);
            form.AvailableGroups->clearSelection();
            QTest::mouseClick(form.AddGroupBtn, Qt::LeftButton);
            QTest::mouseClick(form.RemoveGroupBtn, Qt::LeftButton);
            QTest::mouseClick(form.ClearGroupBtn, Qt::LeftButton);
        });
        QCOMPARE(GroupsOf(u"Mia"_s), QStringList());
    }

    // Admin is given Drivers so that removing Admin and Drivers together must warn, remove Drivers
    // only, and keep Admin in Admin.
    void adminStaysInAdminWhenRemovedWithDrivers()
    {
        FAdmin->AddUserToGroup(u"Admin"_s, u"Drivers"_s);
        Run(*FAdmin, [&](TForm& form) {
            Choose(*form.SelectedUserName, u"Admin"_s);
            QCOMPARE(Texts(*form.MemberOf), (QStringList{u"Admin"_s, u"Drivers"_s}));
            Select(*form.MemberOf, {u"Admin"_s, u"Drivers"_s});
            FPrompts->Expect(TPromptKind::Warning, AdminWarning);
            QTest::mouseClick(form.RemoveGroupBtn, Qt::LeftButton);
            QCOMPARE(Texts(*form.MemberOf), QStringList{u"Admin"_s});
        });
        // The recorded texts show the dialog first (its title) and then exactly one warning.
        QCOMPARE(FPrompts->ShownTexts(), (QStringList{u"Users and Groups"_s, AdminWarning}));
        QCOMPARE(GroupsOf(u"Admin"_s), QStringList{u"Admin"_s});
    }

    // The Admin row includes Admin, Drivers and Sales, and clearing must leave only Admin with a
    // warning; Olga loses everything with no warning.
    void clearGroups_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("warned");
        QTest::newRow("Admin keeps Admin")
            << u"Admin"_s << QStringList{u"Admin"_s, u"Drivers"_s, u"Sales"_s}
            << QStringList{u"Admin"_s} << true;
        QTest::newRow("Olga leaves all")
            << u"Olga"_s << QStringList{u"Pickers"_s, u"Sales"_s} << QStringList() << false;
    }

    // The memberships are set on the server before the dialog opens, so the dialog must read them
    // on choosing the user.
    void clearGroups()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, warned);
        for (const QString& group : before)
            FAdmin->AddUserToGroup(user, group);
        QStringList shownBefore;
        Run(*FAdmin, [&](TForm& form) {
            Choose(*form.SelectedUserName, user);
            // Captured inside the dialog and compared only after Run, against what the server was
            // given.
            shownBefore = Texts(*form.MemberOf);
            if (warned)
                FPrompts->Expect(TPromptKind::Warning, AdminWarning);
            QTest::mouseClick(form.ClearGroupBtn, Qt::LeftButton);
            QCOMPARE(Texts(*form.MemberOf), after);
        });
        QCOMPARE(shownBefore, before);
        QCOMPARE(GroupsOf(user), after);
        // Two prompts when warned (the dialog and the warning), otherwise only the dialog.
        QCOMPARE(FPrompts->Shown().size(), warned ? 2 : 1);
    }

    // Pat accepts the question, so the empty password works afterwards; Peg declines, so the
    // fixture password still works. Different users keep one row from affecting the other.
    void clearPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<TPromptAnswer>("answer");
        QTest::addColumn<QString>("works");
        QTest::newRow("yes") << u"Pat"_s << TPromptAnswer::Yes << QString();
        QTest::newRow("no") << u"Peg"_s << TPromptAnswer::No << SecurityFixture::Password;
    }

    void clearPassword()
    {
        QFETCH(QString, user);
        QFETCH(TPromptAnswer, answer);
        QFETCH(QString, works);
        Run(*FAdmin, [&](TForm& form) {
            Choose(*form.SelectedUserName, user);
            FPrompts->Answer(TPromptKind::ConfirmYesNo, answer,
                             u"Are you sure you want to clear the password for %1?"_s.arg(user));
            QTest::mouseClick(form.ClearPasswordBtn, Qt::LeftButton);
        });
        // Yes row: the empty password logs on and the fixture password fails. No row: the fixture
        // password logs on and the empty one fails.
        QVERIFY(SecurityFixture::LogOn(FServer, user, works));
        const QString other = works.isEmpty() ? SecurityFixture::Password : QString();
        QVERIFY(!SecurityFixture::LogOn(FServer, user, other));
    }

    // The add-user form is scripted before the New User click because it is shown inside that
    // click.
    void newUserThenDeleteIt()
    {
        Run(*FAdmin, [&](TForm& form) {
            FPrompts->AnswerDialog<TAddUserForm>([](TAddUserForm& add) {
                QTest::keyClicks(add.UserName, u"Ned"_s);
                QTest::keyClicks(add.NewPassword, u"ned pw"_s);
                QTest::keyClicks(add.ConfirmPassword, u"ned pw"_s);
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(form.NewUserBtn, Qt::LeftButton);
            QVERIFY(form.SelectedUserName->Entries().contains(u"Ned"_s));
            QCOMPARE(form.SelectedUserName->currentText(), u"Ned"_s);
            QVERIFY(form.DeleteUserBtn->isEnabled());
            QCOMPARE(form.MemberOf->count(), 0);
            // Logging on as Ned while the dialog is still open shows the user is created on the
            // server at once, not when the dialog closes.
            QVERIFY(SecurityFixture::LogOn(FServer, u"Ned"_s, u"ned pw"_s));

            const QString question = u"Are you sure you want to delete the user called Ned?"_s;
            // Declining the delete must keep Ned on the server and still chosen; the same question
            // is then accepted.
            FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No, question);
            QTest::mouseClick(form.DeleteUserBtn, Qt::LeftButton);
            QVERIFY(Users().contains(u"Ned"_s));
            QCOMPARE(form.SelectedUserName->currentText(), u"Ned"_s);

            FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, question);
            QTest::mouseClick(form.DeleteUserBtn, Qt::LeftButton);
            QVERIFY(!Users().contains(u"Ned"_s));
            // After deletion Ned leaves the name list, the choice is emptied and Delete is
            // disabled again.
            QVERIFY(!form.SelectedUserName->Entries().contains(u"Ned"_s));
            QVERIFY(form.SelectedUserName->currentText().isEmpty());
            QVERIFY(!form.DeleteUserBtn->isEnabled());
        });
    }

    // Mismatched passwords and an existing name are refused with an error; cancelling the form
    // shows nothing. In no row may a user be added.
    void newUserNotAddedWhenRefusedOrCancelled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("passwords differ")
            << u"Ozzy"_s << u"one"_s << u"two"_s << int(QDialog::Accepted)
            << u"The password and its confirmation do not match"_s;
        QTest::newRow("name taken") << u"Carol"_s << u"pw"_s << u"pw"_s << int(QDialog::Accepted)
                                    << u"The user Carol already exists"_s;
        QTest::newRow("cancelled")
            << u"Ozzy"_s << u"pw"_s << u"pw"_s << int(QDialog::Rejected) << QString();
    }

    void newUserNotAddedWhenRefusedOrCancelled()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(int, result);
        QFETCH(QString, error);
        Run(*FAdmin, [&](TForm& form) {
            // Olga is chosen first so the test can check that a refused or cancelled add leaves
            // the name list and the current choice unchanged.
            Choose(*form.SelectedUserName, u"Olga"_s);
            const QStringList entries = form.SelectedUserName->Entries();
            FPrompts->AnswerDialog<TAddUserForm>([&](TAddUserForm& add) {
                QTest::keyClicks(add.UserName, name);
                QTest::keyClicks(add.NewPassword, password);
                QTest::keyClicks(add.ConfirmPassword, confirmation);
                return result;
            });
            if (!error.isEmpty())
                FPrompts->Expect(TPromptKind::Error, error);
            QTest::mouseClick(form.NewUserBtn, Qt::LeftButton);
            QCOMPARE(form.SelectedUserName->Entries(), entries);
            QCOMPARE(form.SelectedUserName->currentText(), u"Olga"_s);
            // Neither an error nor a cancel closes the accounts dialog.
            QVERIFY(form.isVisible());
        });
        // Ozzy is the name in the mismatched and cancelled rows, and no row may have created him
        // on the server.
        QVERIFY(!Users().contains(u"Ozzy"_s));
    }

    // A new group must appear on the server, in the group names and in Available Groups on the
    // Users page, become the chosen group, and be deletable.
    void newGroupThenDeleteIt()
    {
        Run(*FAdmin, [&](TForm& form) {
            form.PageControl->setCurrentWidget(form.GroupsPage);
            FPrompts->AnswerDialog<TAddGroupForm>([](TAddGroupForm& add) {
                // The comma and the apostrophe are not taken.
                QTest::keyClicks(add.GroupName, u"Late's,Shift"_s);
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(form.NewGroupBtn, Qt::LeftButton);
            // The name typed as "Late's,Shift" arrives as LatesShift.
            const QString group = u"LatesShift"_s;
            QVERIFY(Groups().contains(group));
            QVERIFY(form.GroupName->Entries().contains(group));
            QVERIFY(Texts(*form.AvailableGroups).contains(group));
            QCOMPARE(form.GroupName->currentText(), group);
            QVERIFY(form.DeleteGroupBtn->isEnabled());
            QCOMPARE(form.GroupUserList->count(), 0);

            FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                             u"Are you sure you want to delete the group called LatesShift?"_s);
            QTest::mouseClick(form.DeleteGroupBtn, Qt::LeftButton);
            QVERIFY(!Groups().contains(group));
            QVERIFY(!form.GroupName->Entries().contains(group));
            QVERIFY(!Texts(*form.AvailableGroups).contains(group));
            QVERIFY(form.GroupName->currentText().isEmpty());
            QVERIFY(!form.DeleteGroupBtn->isEnabled());
        });
    }

    // An existing group name gives an error and changes neither list.
    void newGroupNotAddedWhenRefused()
    {
        Run(*FAdmin, [&](TForm& form) {
            const QStringList entries = form.GroupName->Entries();
            FPrompts->AnswerDialog<TAddGroupForm>([](TAddGroupForm& add) {
                QTest::keyClicks(add.GroupName, u"Sales"_s);
                return int(QDialog::Accepted);
            });
            FPrompts->Expect(TPromptKind::Error, u"The group Sales already exists"_s);
            QTest::mouseClick(form.NewGroupBtn, Qt::LeftButton);
            QCOMPARE(form.GroupName->Entries(), entries);
            // Available Groups is compared with the group names taken before the click, so both
            // lists hold the same names in the same order.
            QCOMPARE(Texts(*form.AvailableGroups), entries);
        });
    }

    // Sales has Carol and Dave, Admin holds Admin and cannot be deleted, and Loaders must have no
    // members.
    void choosingAGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("Sales") << u"Sales"_s << QStringList{u"Carol"_s, u"Dave"_s} << true;
        QTest::newRow("Admin cannot be deleted") << u"Admin"_s << QStringList{u"Admin"_s} << false;
        QTest::newRow("empty group") << u"Loaders"_s << QStringList() << true;
    }

    void choosingAGroup()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, members);
        QFETCH(bool, canDelete);
        // Earlier functions can leave Mia in Loaders; removing her memberships keeps the "empty
        // group" row true.
        FAdmin->RemoveUserFromAllGroups(u"Mia"_s);
        Run(*FAdmin, [&](TForm& form) {
            form.PageControl->setCurrentWidget(form.GroupsPage);
            Choose(*form.GroupName, group);
            QCOMPARE(Texts(*form.GroupUserList), members);
            QCOMPARE(form.DeleteGroupBtn->isEnabled(), canDelete);
        });
    }

    // The question depends on membership: Doomed Full has Una and Vic and gets the longer text,
    // while Doomed Empty gets the short one.
    void deleteGroupAsksByMembers_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("question");
        QTest::newRow("two members")
            << u"Doomed Full"_s
            << u"There are users assigned to this group. Are you sure you want to delete the "
               "group called Doomed Full?"_s;
        QTest::newRow("no members") << u"Doomed Empty"_s
                                    << u"Are you sure you want to delete the group called Doomed "
                                       "Empty?"_s;
    }

    // Rows run in order on the same server, so after the first row Una has already lost Doomed
    // Full. That is why GroupsOf(Una) is empty after the second row too.
    void deleteGroupAsksByMembers()
    {
        QFETCH(QString, group);
        QFETCH(QString, question);
        Run(*FAdmin, [&](TForm& form) {
            // Una's groups show on the first page while the group goes on the second.
            Choose(*form.SelectedUserName, u"Una"_s);
            form.PageControl->setCurrentWidget(form.GroupsPage);
            Choose(*form.GroupName, group);
            // Declining must keep the group on the server and still chosen; the same question is
            // then accepted.
            FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No, question);
            QTest::mouseClick(form.DeleteGroupBtn, Qt::LeftButton);
            QVERIFY(Groups().contains(group));
            QCOMPARE(form.GroupName->currentText(), group);

            FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, question);
            QTest::mouseClick(form.DeleteGroupBtn, Qt::LeftButton);
            QVERIFY(!Groups().contains(group));
            QVERIFY(!form.GroupName->Entries().contains(group));
            QVERIFY(!Texts(*form.AvailableGroups).contains(group));
            // A deleted group must also leave Member of for the user chosen on the other page.
            QVERIFY(!Texts(*form.MemberOf).contains(group));
            QCOMPARE(form.GroupUserList->count(), 0);
        });
        QCOMPARE(GroupsOf(u"Una"_s), QStringList());
    }

    // A group that disappears under the dialog must produce an error while the dialog stays open
    // and usable.
    void serverErrorIsShownAndTheDialogStaysOpen()
    {
        FAdmin->RemoveUserFromAllGroups(u"Mia"_s);
        Run(*FAdmin, [&](TForm& form) {
            Choose(*form.SelectedUserName, u"Mia"_s);
            Select(*form.AvailableGroups, {u"Ghost"_s, u"Loaders"_s});
            // Someone else deletes the group meanwhile.
            auto other = Attach(*FAdminConnection, u"Admin"_s);
            // A second component on the same administrator connection deletes Ghost while the
            // dialog still lists it.
            other->DeleteGroup(u"Ghost"_s);
            FPrompts->Expect(TPromptKind::Error, u"There is no group called Ghost"_s);
            QTest::mouseClick(form.AddGroupBtn, Qt::LeftButton);
            QVERIFY(form.isVisible());
            // What the server did before the failure stays done.
            QCOMPARE(GroupsOf(u"Mia"_s), QStringList());
            Select(*form.AvailableGroups, {u"Loaders"_s});
            QTest::mouseClick(form.AddGroupBtn, Qt::LeftButton);
            // After the error, adding Loaders alone works and shows at once. This leaves Mia in
            // Loaders for any later function.
            QCOMPARE(Texts(*form.MemberOf), QStringList{u"Loaders"_s});
        });
    }

    // Each row logs on as its own user, because a changed password persists on the server. `works`
    // is the password that must log on afterwards.
    void passwordPage_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("typed"); // old, new, verify
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("works");
        const QString old = SecurityFixture::Password;
        QTest::newRow("all typed, OK")
            << u"PageOk"_s << QStringList{old, u"page pw"_s, u"page pw"_s} << int(QDialog::Accepted)
            << QString() << u"page pw"_s;
        QTest::newRow("verify left empty")
            << u"PageEmpty"_s << QStringList{old, u"page pw"_s, QString()} << int(QDialog::Accepted)
            << QString() << old;
        QTest::newRow("wrong old password")
            << u"PageWrong"_s << QStringList{u"guess"_s, u"page pw"_s, u"page pw"_s}
            << int(QDialog::Accepted) << u"The old password is not correct."_s << old;
        QTest::newRow("cancelled")
            << u"PageCancel"_s << QStringList{old, u"page pw"_s, u"page pw"_s}
            << int(QDialog::Rejected) << QString() << old;
    }

    // Nothing is clicked on the Password page, only typed; the change happens only if the dialog
    // closes with Accepted. So the wrong-old-password warning is registered inside the handler and
    // shown after it returns.
    void passwordPage()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, typed);
        QFETCH(int, result);
        QFETCH(QString, warning);
        QFETCH(QString, works);
        auto connection = LogOn(user);
        QVERIFY(connection);
        auto security = Attach(*connection, user);
        Run(
            *security,
            [&](TForm& form) {
                form.PageControl->setCurrentWidget(form.PasswordPage);
                QCOMPARE(form.CurrentUserName->text(), user);
                QVERIFY(form.CurrentUserName->isReadOnly());
                const QList<QLineEdit*> boxes = {form.OldPassword, form.NewPassword,
                                                 form.ConfirmPassword};
                // The three boxes take typed[0], typed[1] and typed[2] in that order (old, new,
                // verify), and each must hide its text.
                for (int i = 0; i < boxes.size(); ++i) {
                    QCOMPARE(boxes.at(i)->echoMode(), QLineEdit::Password);
                    QTest::keyClicks(boxes.at(i), typed.at(i));
                }
                if (!warning.isEmpty())
                    FPrompts->Expect(TPromptKind::Warning, warning);
            },
            result);
        // In the OK row the new password works; in the empty-verify, wrong-old and cancelled rows
        // the fixture password still does.
        QVERIFY(SecurityFixture::LogOn(FServer, user, works));
    }

    // Carol, who is not an administrator, sees only herself and her groups. Every changing button
    // is disabled for her, double clicks and drops change nothing, and the server keeps her in
    // Sales.
    void nonAdministratorOnlyLooks()
    {
        auto connection = LogOn(u"Carol"_s);
        auto carol = Attach(*connection, u"Carol"_s);
        Run(*carol, [&](TForm& form) {
            QVERIFY(!form.Administrator());
            QCOMPARE(form.SelectedUserName->Entries(), QStringList{u"Carol"_s});
            Choose(*form.SelectedUserName, u"Carol"_s);
            QCOMPARE(Texts(*form.MemberOf), QStringList{u"Sales"_s});
            for (QPushButton* button :
                 {form.AddGroupBtn, form.RemoveGroupBtn, form.ClearGroupBtn, form.NewUserBtn,
                  form.DeleteUserBtn, form.ClearPasswordBtn, form.NewGroupBtn, form.DeleteGroupBtn})
                QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
            form.PageControl->setCurrentWidget(form.GroupsPage);
            Choose(*form.GroupName, u"Loaders"_s);
            QVERIFY(!form.DeleteGroupBtn->isEnabled());
            // Gestures that need no button do nothing either.
            form.PageControl->setCurrentWidget(form.UsersPage);
            DoubleClick(*form.AvailableGroups, u"Loaders"_s);
            DoubleClick(*form.MemberOf, u"Sales"_s);
            Select(*form.AvailableGroups, {u"Loaders"_s});
            Drop(*form.AvailableGroups, *form.MemberOf);
            QCOMPARE(Texts(*form.MemberOf), QStringList{u"Sales"_s});
        });
        QCOMPARE(GroupsOf(u"Carol"_s), QStringList{u"Sales"_s});
    }

    // One row per changing method of the component, each called directly on the server without the
    // dialog.
    void serverRefusesNonAdministrators_data()
    {
        QTest::addColumn<QString>("call");
        for (const char* call : {"AddUser", "AddGroup", "AddUserToGroup", "RemoveUserFromGroup",
                                 "RemoveUserFromAllGroups", "ClearPassword", "DeleteUser",
                                 "DeleteGroup", "SavePermission"})
            QTest::newRow(call) << QString::fromLatin1(call);
    }

    void serverRefusesNonAdministrators()
    {
        QFETCH(QString, call);
        auto connection = LogOn(u"Carol"_s);
        auto carol = Attach(*connection, u"Carol"_s);
        // Each call tries a change Carol is not allowed, such as joining Admin, removing Dave from
        // Sales or deleting Dave.
        const QHash<QString, std::function<void()>> calls = {
            {u"AddUser"_s, [&] { carol->AddUser(u"Intruder"_s, u"pw"_s, u"pw"_s); }},
            {u"AddGroup"_s, [&] { carol->AddGroup(u"Intruders"_s); }},
            {u"AddUserToGroup"_s, [&] { carol->AddUserToGroup(u"Carol"_s, u"Admin"_s); }},
            {u"RemoveUserFromGroup"_s, [&] { carol->RemoveUserFromGroup(u"Dave"_s, u"Sales"_s); }},
            {u"RemoveUserFromAllGroups"_s, [&] { carol->RemoveUserFromAllGroups(u"Dave"_s); }},
            {u"ClearPassword"_s, [&] { carol->ClearPassword(u"Dave"_s); }},
            {u"DeleteUser"_s, [&] { carol->DeleteUser(u"Dave"_s); }},
            {u"DeleteGroup"_s, [&] { carol->DeleteGroup(u"Sales"_s); }},
            {u"SavePermission"_s,
             [&] {
                 // A permission-tree row for item 1, the same item whose stored right for Carol is
                 // read back in the state.
                 QTreeWidgetItem node;
                 node.setText(PermissionTree::ItemIdColumn, u"1"_s);
                 node.setText(PermissionTree::AllowedColumn, u"15"_s);
                 carol->Permissions().SavePermission(node, u"Carol"_s, TPermissionOwner::User);
             }},
        };
        // Snapshot of everything these calls could change: users, groups, Carol's and Dave's
        // groups, and Carol's stored right on item 1, which value_or turns into -2 when none is
        // stored.
        const auto state = [&] {
            return QStringList{
                Users().join(u','), Groups().join(u','), GroupsOf(u"Carol"_s).join(u','),
                GroupsOf(u"Dave"_s).join(u','),
                QString::number(SecurityFixture::StoredRight(FServer, u"Carol"_s, 1).value_or(-2))};
        };
        const QStringList before = state();
        try {
            // The call must throw; reaching QFAIL means the server took it.
            calls.value(call)();
            QFAIL("the server accepted the call");
        } catch (const TDBError& error) {
            QCOMPARE(error.Message(), Refusal);
        }
        // The refusal must leave the server untouched, compared with the snapshot taken before the
        // call.
        QCOMPARE(state(), before);
        // Dave can still log on with the fixture password, so neither DeleteUser nor ClearPassword
        // took effect.
        QVERIFY(LogOn(u"Dave"_s));
    }
};

// Creates the QApplication the widgets need and runs the private slots in declaration order, with
// init and cleanup around each.
QTEST_MAIN(TestAccountsDialog)
#include "tst_accounts_dialog.moc"
