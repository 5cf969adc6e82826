// The logon dialog and TSecurity::ExecuteLogon: what the dialog shows, how its connection row
// comes and goes, and what a confirmation or a cancel leaves in the component. The dialog is
// shown through the scripted prompts and driven as a user would.

#include "client/security/AstaSecurity.h"
#include "client/security/LogonDlg.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The exact information text the component must show after the third refused confirmation; Expect
// compares against it.
const QString FailureMessage =
    u"You have entered an incorrect password 3 times. This application will now close."_s;

// Reads the combo items in order, so the list shown can be compared with the names written to the
// file.
QStringList Items(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    return items;
}

void Retype(QLineEdit* edit, const QString& text)
{
    // keyClicks types at the cursor, so without clearing first, text prefilled from the component
    // would be joined to the new text.
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestLogonDialog : public QObject {
    Q_OBJECT

private:
    // A component whose connection list holds the names; with no names there is no file.
    std::unique_ptr<TAstaSecurity> Security(const QStringList& names)
    {
        // A new component for each call, all sharing the one scripted prompts object.
        auto security = std::make_unique<TAstaSecurity>(FPrompts);
        const QString fileName = FDir.filePath(u"connection.dat"_s);
        // The old file is removed first, so a row without names does not load a file left behind
        // by an earlier row.
        QFile::remove(fileName);
        if (!names.isEmpty()) {
            QFile file(fileName);
            // Text mode turns each newline into the platform line end, which the loader has to
            // accept.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
                qFatal("cannot write connection.dat");
            for (const QString& name : names)
                file.write((name + u",127.0.0.1,9000\n"_s).toUtf8());
        }
        // Called even when no file was written, so the component meets a missing file exactly as
        // the "no connection.dat" rows expect.
        security->LoadConnections(fileName);
        return security;
    }
    // Runs ExecuteLogon; `user` plays the user on the shown dialog and gives its result.
    bool Logon(TSecurity& security, std::function<int(TLogonForm&)> user)
    {
        // The answer is queued before ExecuteLogon shows the dialog. The prompts hand the form to
        // this handler and take its return value as the dialog's result. The form is shown so
        // visibility, geometry and focus can be checked, and hidden afterwards so no window is
        // left open.
        FPrompts.AnswerDialog<TLogonForm>([user](TLogonForm& form) {
            form.show();
            const int result = user(form);
            form.hide();
            return result;
        });
        return security.ExecuteLogon();
    }

    QTemporaryDir FDir;
    // Lives for the whole test object; cleanup checks after each row that it has no queued answers
    // left.
    TScriptedPrompts FPrompts;

private slots:
    void cleanup();
    void controls();
    void preselectedConnection_data();
    void preselectedConnection();
    void titles_data();
    void titles();
    void connectionRow_data();
    void connectionRow();
    void focus_data();
    void focus();
    void confirmation_data();
    void confirmation();
    void verification_data();
    void verification();
    void againShowsWhatWasTypedLast();
};

// Runs after every row. Each queued answer must have been used, and the record of shown dialogs is
// cleared so the next row counts from zero.
void TestLogonDialog::cleanup()
{
    QCOMPARE(FPrompts.PendingAnswers(), 0);
    FPrompts.ClearShown();
}

void TestLogonDialog::controls()
{
    // Built directly, without a component, to check the fixed layout. Labels need buddies for
    // their "&" mnemonics, the combo sits inside the panel so hiding the panel hides it too, OK is
    // the default button so Enter accepts, and a minimum size equal to the maximum means the user
    // cannot resize the form.
    TLogonForm form;
    QCOMPARE(form.windowTitle(), u"Logon"_s);
    const QList<std::pair<QString, QString>> captions = {{u"lbUserName"_s, u"&User Name:"_s},
                                                         {u"lbPassword"_s, u"&Password:"_s},
                                                         {u"lbConnection"_s, u"&Connection"_s}};
    for (const auto& [name, caption] : captions) {
        auto* label = form.findChild<QLabel*>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->text(), caption);
        QVERIFY(label->buddy());
    }
    for (const QString& name : {u"Image1"_s, u"Image2"_s}) {
        auto* image = form.findChild<QLabel*>(name);
        QVERIFY2(image && !image->pixmap().isNull(), qPrintable(name));
    }
    QVERIFY(form.findChild<QLineEdit*>(u"edUserName"_s));
    auto* password = form.findChild<QLineEdit*>(u"edPassword"_s);
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    auto* database = form.findChild<QComboBox*>(u"Database"_s);
    QVERIFY(database && database->isEditable());
    QCOMPARE(database->parentWidget()->objectName(), u"pnlConnectionList"_s);
    auto* ok = form.findChild<QPushButton*>(u"OKBtn"_s);
    auto* cancel = form.findChild<QPushButton*>(u"CancelBtn"_s);
    QVERIFY(ok && cancel);
    QCOMPARE(ok->text(), u"OK"_s);
    QVERIFY(ok->isDefault());
    QCOMPARE(cancel->text(), u"Cancel"_s);
    QCOMPARE(form.height(), TLogonForm::FullHeight);
    QCOMPARE(form.minimumSize(), form.maximumSize());
}

// The connection is matched against the list names without regard to case, and the shown text uses
// the list's spelling. A name not in the list shows the first entry, and an empty list shows
// nothing, unless the connection was given; a given name is shown as typed when it is not in the
// list.
void TestLogonDialog::preselectedConnection_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("given"); // the connection came from the command line

    QTest::newRow("same name in other case")
        << QStringList{u"Main"_s, u"Test"_s} << u"main"_s << u"Main"_s << false;
    QTest::newRow("second entry") << QStringList{u"Main"_s, u"Test"_s} << u"TEST"_s << u"Test"_s
                                  << false;
    QTest::newRow("not in the list: the first")
        << QStringList{u"Main"_s, u"Test"_s} << u"Backup"_s << u"Main"_s << false;
    QTest::newRow("no connection.dat: empty")
        << QStringList() << u"LocalHost"_s << QString() << false;
    QTest::newRow("given, no connection.dat")
        << QStringList() << u"127.0.0.1:9000"_s << u"127.0.0.1:9000"_s << true;
    QTest::newRow("given, not in the list")
        << QStringList{u"Main"_s, u"Test"_s} << u"127.0.0.1:9000"_s << u"127.0.0.1:9000"_s << true;
    QTest::newRow("given, in the list")
        << QStringList{u"Main"_s, u"Test"_s} << u"test"_s << u"Test"_s << true;
}

void TestLogonDialog::preselectedConnection()
{
    QFETCH(QStringList, names);
    QFETCH(QString, connection);
    QFETCH(QString, shown);
    QFETCH(bool, given);

    // The dialog is rejected at once, so only what it showed on opening is recorded.
    auto security = Security(names);
    security->SetConnection(connection);
    security->SetConnectionGiven(given);
    QStringList items;
    QString text;
    Logon(*security, [&](TLogonForm& form) {
        items = Items(*form.Database);
        text = form.Database->currentText();
        return int(QDialog::Rejected);
    });
    // The combo holds exactly the file's names in order; a given connection is shown as text, not
    // added as an item.
    QCOMPARE(items, names);
    QCOMPARE(text, shown);
}

// An empty title keeps the default caption for that label, and a title is shown verbatim: "Server"
// gets no "&" and no colon.
void TestLogonDialog::titles_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("none") << QStringList{QString(), QString(), QString()}
                          << QStringList{u"&User Name:"_s, u"&Password:"_s, u"&Connection"_s};
    QTest::newRow("all") << QStringList{u"&Login:"_s, u"&Secret:"_s, u"&Server:"_s}
                         << QStringList{u"&Login:"_s, u"&Secret:"_s, u"&Server:"_s};
    QTest::newRow("connection only") << QStringList{QString(), QString(), u"Server"_s}
                                     << QStringList{u"&User Name:"_s, u"&Password:"_s, u"Server"_s};
}

void TestLogonDialog::titles()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, captions);

    // The captions do not depend on the list, so no connection file is written.
    auto security = Security({});
    security->SetUserNameTitle(titles.at(0));
    security->SetPasswordTitle(titles.at(1));
    security->SetConnectionTitle(titles.at(2));
    QStringList shown;
    Logon(*security, [&](TLogonForm& form) {
        shown = {form.lbUserName->text(), form.lbPassword->text(), form.lbConnection->text()};
        return int(QDialog::Rejected);
    });
    QCOMPARE(shown, captions);
}

// Once the row is shown it stays shown; a background click does not hide it. A single or double
// click on the background reveals a hidden row, while the images need a double click.
void TestLogonDialog::connectionRow_data()
{
    QTest::addColumn<bool>("showConnectionList");
    // "background click", "background double click", "image1", "image2", "image1 click"
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("visibleAfter");

    QTest::newRow("shown, background click") << true << u"background click"_s << true;
    QTest::newRow("hidden, background click") << false << u"background click"_s << true;
    QTest::newRow("hidden, background double click")
        << false << u"background double click"_s << true;
    QTest::newRow("hidden, double click on Image1") << false << u"image1"_s << true;
    QTest::newRow("hidden, double click on Image2") << false << u"image2"_s << true;
    QTest::newRow("hidden, single click on Image1") << false << u"image1 click"_s << false;
}

void TestLogonDialog::connectionRow()
{
    QFETCH(bool, showConnectionList);
    QFETCH(QString, gesture);
    QFETCH(bool, visibleAfter);

    auto security = Security({u"Main"_s});
    security->SetShowConnectionList(showConnectionList);
    bool visibleBefore = false;
    int heightBefore = 0;
    int panelHeight = 0;
    bool visible = false;
    int height = 0;
    int buttonGap = 0;
    Logon(*security, [&](TLogonForm& form) {
        visibleBefore = form.pnlConnectionList->isVisible();
        heightBefore = form.height();
        panelHeight = form.pnlConnectionList->height();
        // A spot 5 pixels in from the top right corner, taken as the form's own background rather
        // than a child widget.
        const QPoint background(form.width() - 5, 5);
        if (gesture == u"background click")
            QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        else if (gesture == u"background double click")
            QTest::mouseDClick(&form, Qt::LeftButton, {}, background);
        else if (gesture == u"image1 click")
            QTest::mouseClick(form.Image1, Qt::LeftButton);
        else
            QTest::mouseDClick(gesture == u"image1" ? form.Image1 : form.Image2, Qt::LeftButton);
        visible = form.pnlConnectionList->isVisible();
        height = form.height();
        // `bottom()` is the last pixel row the button covers, so the gap runs from that row to the
        // form's height.
        buttonGap = height - form.OKBtn->geometry().bottom();
        return int(QDialog::Rejected);
    });
    QCOMPARE(visibleBefore, showConnectionList);
    // Full height is 147; a hidden panel shrinks the form by the panel's height less 2. Example: a
    // panel 40 high gives 147 - 38 = 109.
    QCOMPARE(heightBefore, showConnectionList ? 147 : 147 - (panelHeight - 2));
    QCOMPARE(visible, visibleAfter);
    // Revealing the row brings the height back to 147, and a gesture that does not reveal it
    // leaves the height as it was.
    QCOMPARE(height, visibleAfter ? 147 : heightBefore);
    // The buttons follow the bottom edge.
    QCOMPARE(buttonGap, 11);
}

// With a stored user name the focus starts in the password field; without one it starts in the
// user name field.
void TestLogonDialog::focus_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("focused");
    QTest::newRow("known user") << u"carol"_s << u"edPassword"_s;
    QTest::newRow("no user") << QString() << u"edUserName"_s;
}

void TestLogonDialog::focus()
{
    QFETCH(QString, userName);
    QFETCH(QString, focused);

    auto security = Security({});
    security->SetUsername(userName);
    QString focusName;
    Logon(*security, [&](TLogonForm& form) {
        // Focus is settled only once the window is active. If activation fails, focusName stays
        // empty and the compare fails instead of reading some other widget's focus.
        if (QTest::qWaitForWindowActive(&form) && QApplication::focusWidget())
            focusName = QApplication::focusWidget()->objectName();
        return int(QDialog::Rejected);
    });
    QCOMPARE(focusName, focused);
}

// A click on OK and Enter in the password field both accept, the latter because OK is the default
// button; Cancel and Escape reject.
void TestLogonDialog::confirmation_data()
{
    QTest::addColumn<QString>("connectionTyped");
    // "ok click", "enter", "cancel click", "escape"
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("OK") << u"Test"_s << u"ok click"_s << true;
    QTest::newRow("Enter") << u"Test"_s << u"enter"_s << true;
    // Text that is in no list entry is stored as typed, with host and port not split at this
    // point.
    QTest::newRow("typed host and port") << u"10.0.0.5:9100"_s << u"ok click"_s << true;
    QTest::newRow("Cancel") << u"Test"_s << u"cancel click"_s << false;
    QTest::newRow("Escape") << u"Test"_s << u"escape"_s << false;
}

// With the system's settings the first confirmation is accepted at once; a cancel leaves the
// component as it was and shows nothing.
void TestLogonDialog::confirmation()
{
    QFETCH(QString, connectionTyped);
    QFETCH(QString, close);
    QFETCH(bool, confirmed);

    auto security = Security({u"Main"_s, u"Test"_s});
    security->SetUsername(u"admin"_s);
    security->SetConnection(u"Main"_s);
    QList<TSecurity*> afterLogon;
    security->OnAfterLogon = [&](TSecurity& sender) { afterLogon.append(&sender); };

    // Every field is typed over, replacing the prefilled user "admin" and the connection "Main".
    // clearEditText empties the combo's editor before the connection text is typed.
    const bool result = Logon(*security, [&](TLogonForm& form) {
        Retype(form.edUserName, u"carol"_s);
        Retype(form.edPassword, u"s3cret"_s);
        form.Database->clearEditText();
        QTest::keyClicks(form.Database, connectionTyped);
        if (close == u"ok click")
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        else if (close == u"enter")
            QTest::keyClick(form.edPassword, Qt::Key_Return);
        else if (close == u"cancel click")
            QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
        else
            QTest::keyClick(form.edPassword, Qt::Key_Escape);
        // Returns the result that the button or key set on the form.
        return form.result();
    });

    QCOMPARE(result, confirmed);
    // Exactly one showing: an accepted confirmation needs no second one, and a cancel does not
    // show the dialog again.
    QCOMPARE(FPrompts.Shown().size(), 1);
    QCOMPARE(FPrompts.Shown().constFirst().DialogClass, u"TLogonForm"_s);
    // The recorded text of a shown dialog is its window title.
    QCOMPARE(FPrompts.Shown().constFirst().Text, u"Logon"_s);
    const QStringList stored = {security->Username(), security->Password(), security->Connection()};
    const QStringList typed = {u"carol"_s, u"s3cret"_s, connectionTyped};
    // The password is empty because none was ever set before the logon.
    const QStringList before = {u"admin"_s, QString(), u"Main"_s};
    QCOMPARE(stored, confirmed ? typed : before);
    QCOMPARE(afterLogon.size(), confirmed ? 1 : 0);
    if (confirmed)
        QCOMPARE(afterLogon.constFirst(), security.get());
}

// With only the table check, or with both checks, the first confirmation is accepted and the
// after-logon handler runs once. With only the database check it is accepted, but the handler is
// not called. With neither check, three confirmations are refused, then the message is shown and
// the result is false.
void TestLogonDialog::verification_data()
{
    QTest::addColumn<bool>("useDatabase");
    QTest::addColumn<bool>("useTable");
    QTest::addColumn<int>("showings");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("afterLogonCalls");

    QTest::newRow("table check (this system)") << false << true << 1 << true << 1;
    QTest::newRow("database check") << true << false << 1 << true << 0;
    QTest::newRow("both checks") << true << true << 1 << true << 1;
    QTest::newRow("no check: three tries, then the message") << false << false << 3 << false << 0;
}

void TestLogonDialog::verification()
{
    QFETCH(bool, useDatabase);
    QFETCH(bool, useTable);
    QFETCH(int, showings);
    QFETCH(bool, confirmed);
    QFETCH(int, afterLogonCalls);

    auto security = Security({u"Main"_s});
    security->SetUseDatabaseConnection(useDatabase);
    security->SetUseTableConnection(useTable);
    int calls = 0;
    security->OnAfterLogon = [&](TSecurity&) { ++calls; };
    // Each showing types a different user name, so the name finally stored tells how many
    // confirmations were taken over. `user` is captured by value because the handler runs only
    // after the loop has finished.
    for (int i = 0; i < showings; ++i) {
        const QString user = u"user%1"_s.arg(i + 1);
        FPrompts.AnswerDialog<TLogonForm>([user](TLogonForm& form) {
            Retype(form.edUserName, user);
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
            return form.result();
        });
    }
    // Queued after the three answers, in the order the component shows them.
    if (!confirmed)
        FPrompts.Expect(TPromptKind::Information, FailureMessage);

    QCOMPARE(security->ExecuteLogon(), confirmed);
    QCOMPARE(calls, afterLogonCalls);
    // Every confirmation is taken over, the last one stays.
    QCOMPARE(security->Username(), u"user%1"_s.arg(showings));
}

// The component keeps what was typed, so the dialog comes back with it, password included.
void TestLogonDialog::againShowsWhatWasTypedLast()
{
    // The first logon picks the second combo item and confirms; with the system's settings that
    // first confirmation is accepted. The second showing only reads the fields without typing
    // anything.
    auto security = Security({u"Main"_s, u"Test"_s});
    Logon(*security, [](TLogonForm& form) {
        Retype(form.edUserName, u"dave"_s);
        Retype(form.edPassword, u"pw1"_s);
        form.Database->setCurrentIndex(1);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        return form.result();
    });
    QStringList shown;
    Logon(*security, [&](TLogonForm& form) {
        shown = {form.edUserName->text(), form.edPassword->text(), form.Database->currentText()};
        return int(QDialog::Rejected);
    });
    QCOMPARE(shown, (QStringList{u"dave"_s, u"pw1"_s, u"Test"_s}));
}

// A full application object, which the widgets need.
QTEST_MAIN(TestLogonDialog)
#include "tst_logon_dialog.moc"
