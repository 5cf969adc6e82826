// The dialogs every user reaches, against a real kivo-server: changing one's password and
// seeing who is logged on; and the add-user and add-group dialogs as the main window calls
// them.

#include "client/data/DBConnection.h"
#include "client/security/AddGroupForm.h"
#include "client/security/AddUserForm.h"
#include "client/security/AstaSecurity.h"
#include "client/security/ChangePasswordForm.h"
#include "client/security/WhosOnForm.h"
#include "tests/client/security/SecurityFixture.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

using SecurityFixture::Module;
// The dialog takes only letters, digits and spaces, so its users have such a password.
const QString OldPassword = u"old pw 1"_s;

// One showing of the change-password dialog: what is typed, whether OK is pressed, and the
// server's reason shown when it refuses.
struct TAttempt {
    // Typed into the old, new and confirmation fields, in that order.
    QStringList Typed; // old, new, verify
    // True makes the dialog return Accepted, false makes it return Rejected.
    bool Ok = true;
    // Empty means no warning is expected after this showing.
    QString Warning;
};
using TAttempts = QList<TAttempt>;

// Besides the shared rows, each change-password row gets its own user with the old password, so a
// change made in one row cannot affect another.
void Fixture(TDatabase& db)
{
    SecurityFixture::Rows(db);
    for (const QString& user : {u"DlgOk"_s, u"DlgRetry"_s, u"DlgCancel"_s, u"DlgEmpty"_s})
        FixtureRows::AddUser(db, user, OldPassword);
}

// Texts of one column across the top-level items, in list order.
QStringList Column(const QTreeWidget& list, int column)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts.append(list.topLevelItem(i)->text(column));
    return texts;
}

void Retype(QLineEdit* edit, const QString& text)
{
    // keyClicks types at the cursor, so the field is cleared first to drop any earlier text.
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

// Lets TAttempts be a QTest column type.
Q_DECLARE_METATYPE(TAttempts)

class TestPasswordDialogs : public QObject {
    Q_OBJECT

private:
    // Uses the current FPrompts, so it may be called only after init has created them.
    std::unique_ptr<TAstaSecurity> Attach(TDBConnection& connection, const QString& user)
    {
        return SecurityFixture::Attach<TAstaSecurity>(*FPrompts, connection, user);
    }
    std::unique_ptr<TDBConnection> LogOn(const QString& user)
    {
        // Logs on with the fixture's common password, not the old password the change-password
        // users have.
        return SecurityFixture::LogOn(FServer, user, SecurityFixture::Password);
    }

    // The server and the admin connection live for the whole run. The prompts and the admin
    // component are rebuilt in init, so no queued answer carries over from one test to the next.
    TTestServer FServer;
    std::unique_ptr<TDBConnection> FAdminConnection;
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TAstaSecurity> FAdmin;

private slots:
    void initTestCase()
    {
        // The fixture rows are prepared before the server starts; if starting fails, the server's
        // log becomes the failure message.
        FServer.Prepare(Fixture);
        QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
        FAdminConnection = SecurityFixture::LogOnAdmin(FServer);
        QVERIFY(FAdminConnection);
    }

    void cleanupTestCase()
    {
        // The connection is dropped while the server still runs, before Stop.
        FAdminConnection.reset();
        FServer.Stop();
    }

    void init()
    {
        FPrompts = std::make_unique<TScriptedPrompts>();
        FAdmin = Attach(*FAdminConnection, u"Admin"_s);
    }

    void cleanup()
    {
        // The reverse of init's order, so the component never outlives the prompts it was built
        // with.
        FAdmin.reset();
        FPrompts.reset();
    }

    // Attempts are answered in order. "works" is the password that must log on afterwards, and
    // "called" tells whether the change reached the server.
    void changePasswordDialog_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<TAttempts>("attempts");
        QTest::addColumn<QString>("works");
        QTest::addColumn<bool>("called");
        const QString old = OldPassword;
        QTest::newRow("accepted at once")
            << u"DlgOk"_s << TAttempts{{{old, u"new pw"_s, u"new pw"_s}, true, {}}} << u"new pw"_s
            << true;
        QTest::newRow("refused with the reason, then accepted")
            << u"DlgRetry"_s
            << TAttempts{{{u"guess"_s, u"new pw"_s, u"new pw"_s},
                          true,
                          u"The old password is not correct."_s},
                         {{old, u"new pw"_s, u"new pw"_s}, true, {}}}
            << u"new pw"_s << true;
        QTest::newRow("refused, then cancelled")
            << u"DlgCancel"_s
            << TAttempts{{{old, u"new pw"_s, u"other pw"_s},
                          true,
                          u"The new password and its confirmation do not match."_s},
                         {{old, u"new pw"_s, u"new pw"_s}, false, {}}}
            << old << true;
        // Empty fields show the dialog again without any call; the second showing is cancelled, so
        // the old password still works.
        QTest::newRow("nothing typed: shown again without a call")
            << u"DlgEmpty"_s
            << TAttempts{{{QString(), QString(), QString()}, true, {}},
                         {{QString(), QString(), QString()}, false, {}}}
            << old << false;
    }

    void changePasswordDialog()
    {
        QFETCH(QString, user);
        QFETCH(TAttempts, attempts);
        QFETCH(QString, works);
        QFETCH(bool, called);
        // Logs on with the row user's old password, not the fixture's common one.
        auto connection = SecurityFixture::LogOn(FServer, user, OldPassword);
        QVERIFY(connection);
        auto security = Attach(*connection, user);
        QStringList groups;
        // Makes a GroupList request first, so the last request's method shows whether
        // ChangePassword followed it: with no change call, GroupList stays last.
        security->GetGroupList(groups);
        QStringList shown;
        // Every showing is queued in advance, with its warning after it, matching the order of
        // dialog, warning and the next dialog.
        for (const TAttempt& attempt : std::as_const(attempts)) {
            FPrompts->AnswerDialog<TChangePasswordForm>([&](TChangePasswordForm& form) {
                form.show();
                shown.append(form.CurrentUserName->text());
                Retype(form.OldPassword, attempt.Typed.at(0));
                Retype(form.NewPassword, attempt.Typed.at(1));
                Retype(form.ConfirmPassword, attempt.Typed.at(2));
                form.hide();
                return attempt.Ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            if (!attempt.Warning.isEmpty())
                FPrompts->Expect(TPromptKind::Warning, attempt.Warning);
        }
        security->ChangePasswordDialog(nullptr);
        // The dialog is shown once per attempt, each time naming the row's user.
        QCOMPARE(shown, QStringList(attempts.size(), user));
        QCOMPARE(FPrompts->PendingAnswers(), 0);
        QCOMPARE(security->Request().ServerMethod(),
                 called ? u"AstaDataModule.ChangePassword"_s : u"AstaDataModule.GroupList"_s);
        // After a successful change the new password must log on; after a cancel or when no call
        // was made, the old one must.
        QVERIFY(SecurityFixture::LogOn(FServer, user, works));
    }

    void whoIsOnListsTheLoggedOnUsersByName()
    {
        // The admin component is marked as logged on first, and the other users follow one after
        // the other.
        FAdmin->LogonUser(true);
        // Dave logs on before Carol, so the server lists him first.
        auto daveConnection = LogOn(u"Dave"_s);
        auto dave = Attach(*daveConnection, u"Dave"_s);
        dave->LogonUser(true);
        auto carolConnection = LogOn(u"Carol"_s);
        auto carol = Attach(*carolConnection, u"Carol"_s);
        carol->LogonUser(true);

        QStringList first;
        QStringList times;
        QStringList refreshed;
        bool closed = false;
        FPrompts->AnswerDialog<TWhosOnForm>([&](TWhosOnForm& form) {
            form.show();
            first = Column(*form.UserList, 0);
            times = Column(*form.UserList, 1);
            // One user logs off while the dialog is open, so Refresh must fetch the list again and
            // drop that user.
            dave->LogonUser(false);
            QTest::mouseClick(form.RefreshBtn, Qt::LeftButton);
            refreshed = Column(*form.UserList, 0);
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
            // Clicking OK must close the dialog.
            closed = !form.isVisible();
            return form.result();
        });
        FAdmin->WhoIsOnDialog(nullptr);
        QCOMPARE(FPrompts->ShownTexts(), QStringList{u"Who's Logged On"_s});
        QCOMPARE(first, (QStringList{u"Admin"_s, u"Carol"_s, u"Dave"_s}));
        QCOMPARE(refreshed, (QStringList{u"Admin"_s, u"Carol"_s}));
        QVERIFY(closed);
        // The program's short date, then the time on the 12-hour clock.
        static const QRegularExpression format(
            u"^\\d\\d/\\d\\d/\\d{4} (0\\d|1[0-2]):[0-5]\\d:[0-5]\\d (am|pm)$"_s);
        // Each time must match the pattern, parse back with it in the C locale, and lie within an
        // hour of now.
        for (const QString& time : std::as_const(times)) {
            QVERIFY2(format.match(time).hasMatch(), qPrintable(time));
            const QDateTime logon = QLocale::c().toDateTime(time, u"dd/MM/yyyy hh:mm:ss ap"_s);
            QVERIFY2(qAbs(logon.secsTo(QDateTime::currentDateTime())) < 3600, qPrintable(time));
        }
        // The remaining user logs off so that no extra logon is left for later tests.
        carol->LogonUser(false);
    }

    // An accepted add returns the new name, and a cancel returns an empty name. A refusal, here an
    // empty user name or an existing group, shows an error and also returns an empty name.
    void addDialogsReturnTheNewName_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("returned");
        QTest::newRow("user added")
            << false << u"Yves"_s << int(QDialog::Accepted) << QString() << u"Yves"_s;
        QTest::newRow("user cancelled")
            << false << u"Yann"_s << int(QDialog::Rejected) << QString() << QString();
        QTest::newRow("user refused") << false << QString() << int(QDialog::Accepted)
                                      << u"The user name cannot be empty"_s << QString();
        QTest::newRow("group added")
            << true << u"Night Crew"_s << int(QDialog::Accepted) << QString() << u"Night Crew"_s;
        QTest::newRow("group cancelled")
            << true << u"Day Crew"_s << int(QDialog::Rejected) << QString() << QString();
        QTest::newRow("group refused") << true << u"Admin"_s << int(QDialog::Accepted)
                                       << u"The group Admin already exists"_s << QString();
    }

    void addDialogsReturnTheNewName()
    {
        QFETCH(bool, group);
        QFETCH(QString, name);
        QFETCH(int, result);
        QFETCH(QString, error);
        QFETCH(QString, returned);
        if (group) {
            FPrompts->AnswerDialog<TAddGroupForm>([&](TAddGroupForm& form) {
                QTest::keyClicks(form.GroupName, name);
                return result;
            });
        } else {
            FPrompts->AnswerDialog<TAddUserForm>([&](TAddUserForm& form) {
                QTest::keyClicks(form.UserName, name);
                // The same password in both fields, so only the name decides whether the add goes
                // through.
                QTest::keyClicks(form.NewPassword, u"pw"_s);
                QTest::keyClicks(form.ConfirmPassword, u"pw"_s);
                return result;
            });
        }
        // Only refused rows expect an error, shown after the dialog closes.
        if (!error.isEmpty())
            FPrompts->Expect(TPromptKind::Error, error);
        const QString added =
            group ? FAdmin->AddGroupDialog(nullptr) : FAdmin->AddUserDialog(nullptr);
        QCOMPARE(added, returned);
        QStringList names;
        if (group)
            FAdmin->GetGroupList(names);
        else
            FAdmin->GetUserList(names);
        // The name must be listed only after a successful add. The existing Admin group is listed
        // whatever the dialog does, and an empty user name is never listed.
        QCOMPARE(names.contains(name), !returned.isEmpty() || name == u"Admin"_s);
    }
};

QTEST_MAIN(TestPasswordDialogs)
#include "tst_password_dialogs.moc"
