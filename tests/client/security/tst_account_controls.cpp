// The controls of the account dialogs without a server: what the name and password boxes
// accept, the list boxes names are dragged between, the name boxes with a list, and the
// captions and hints the dialogs show.

#include "client/security/AddGroupForm.h"
#include "client/security/AddUserForm.h"
#include "client/security/AstaSecurity.h"
#include "client/security/ChangePasswordForm.h"
#include "client/security/DragListBox.h"
#include "client/security/NameComboBox.h"
#include "client/security/WhosOnForm.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// One of the dialogs whose boxes accept only name characters.
std::unique_ptr<QDialog> MakeDialog(const QString& dialog)
{
    // Any name other than these two gives the change-password dialog.
    if (dialog == u"TAddUserForm"_s)
        return std::make_unique<TAddUserForm>();
    if (dialog == u"TAddGroupForm"_s)
        return std::make_unique<TAddGroupForm>();
    return std::make_unique<TChangePasswordForm>();
}

QLineEdit* Box(QDialog& dialog, const QString& name)
{
    // Looked up by object name; null when the dialog has no such box.
    return dialog.findChild<QLineEdit*>(name);
}

QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

// The boxes the add-user, add-group and change-password dialogs let one type names into.
const QList<std::pair<QString, QString>> NameBoxes = {
    {u"TAddUserForm"_s, u"UserName"_s},
    {u"TAddUserForm"_s, u"NewPassword"_s},
    {u"TAddUserForm"_s, u"ConfirmPassword"_s},
    {u"TAddGroupForm"_s, u"GroupName"_s},
    {u"TChangePasswordForm"_s, u"OldPassword"_s},
    {u"TChangePasswordForm"_s, u"NewPassword"_s},
    {u"TChangePasswordForm"_s, u"ConfirmPassword"_s},
};

// Adds one data row per name box, all with the same input and expected text; the row name joins
// dialog, box and description.
void AddNameBoxRows(const QString& what, const QString& input, const QString& result)
{
    for (const auto& [dialog, box] : NameBoxes)
        QTest::newRow(qPrintable(u"%1, %2: %3"_s.arg(dialog, box, what)))
            << dialog << box << input << result;
}

// A list box with the names, shown so that clicks and moves reach it.
std::unique_ptr<TDragListBox> ShownList(const QStringList& names)
{
    auto list = std::make_unique<TDragListBox>();
    list->addItems(names);
    // Fixed size so the items and the empty area below them are where the tests press; shown so
    // mouse events reach it.
    list->resize(150, 160);
    list->show();
    return list;
}

QPoint ItemCentre(const QListWidget& list, const QString& name)
{
    // Centre of the first item whose text equals the name exactly, in viewport coordinates.
    return list.visualItemRect(list.findItems(name, Qt::MatchExactly).first()).center();
}

} // namespace

class TestAccountControls : public QObject {
    Q_OBJECT

private slots:
    // Cleared after every test so text pasted in one cannot reach another.
    void cleanup() { QApplication::clipboard()->clear(); }

    void typingAcceptsOnlyNameCharacters_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        AddNameBoxRows(u"letters, digits and spaces"_s, u"Night Crew 42"_s, u"Night Crew 42"_s);
        // Apostrophe and comma are dropped key by key while spaces stay: "O'Brien, Ltd" shows
        // "OBrien Ltd".
        AddNameBoxRows(u"comma and apostrophe ignored"_s, u"O'Brien, Ltd"_s, u"OBrien Ltd"_s);
        // Of "a-b_c.d;\"%*&!" only the letters abcd remain.
        AddNameBoxRows(u"punctuation ignored"_s, u"a-b_c.d;\"%*&!"_s, u"abcd"_s);
    }

    void typingAcceptsOnlyNameCharacters()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto form = MakeDialog(dialog);
        QLineEdit* edit = Box(*form, box);
        QVERIFY(edit);
        // Each character arrives as its own key press, so the box filters per keystroke.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    void backspaceStillDeletes()
    {
        TAddGroupForm form;
        QTest::keyClicks(form.GroupName, u"Crew"_s);
        // Backspace removes the w, the comma is refused, the next backspace removes the e, leaving
        // "Cr".
        QTest::keyClick(form.GroupName, Qt::Key_Backspace);
        QTest::keyClick(form.GroupName, Qt::Key_Comma);
        QTest::keyClick(form.GroupName, Qt::Key_Backspace);
        QCOMPARE(form.GroupName->text(), u"Cr"_s);
    }

    void pastingCannotBringOtherCharacters_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // A paste of name characters lands after the typed "ab".
        AddNameBoxRows(u"name characters pasted"_s, u"Day Shift 2"_s, u"abDay Shift 2"_s);
        // A paste holding any refused character is refused whole, not filtered, so "ab" stays.
        AddNameBoxRows(u"apostrophe refused"_s, u"Day's"_s, u"ab"_s);
        AddNameBoxRows(u"comma refused"_s, u"x,y"_s, u"ab"_s);
    }

    void pastingCannotBringOtherCharacters()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        auto form = MakeDialog(dialog);
        QLineEdit* edit = Box(*form, box);
        QTest::keyClicks(edit, u"ab"_s);
        QApplication::clipboard()->setText(pasted);
        edit->paste();
        QCOMPARE(edit->text(), shown);
    }

    void captions_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("groupBox");
        QTest::newRow("add user") << u"TAddUserForm"_s << u"Add User"_s
                                  << QStringList{u"&Name:"_s, u"&Password:"_s, u"&Verify:"_s}
                                  << u"User Details"_s;
        QTest::newRow("add group") << u"TAddGroupForm"_s << u"Add Group"_s
                                   << QStringList{u"&Name:"_s} << u"Group Details"_s;
        QTest::newRow("change password")
            << u"TChangePasswordForm"_s << u"Change Password"_s
            << QStringList{u"If there was no previous password, leave the "_s,
                           u"Old Password field blank. "_s,
                           u"Current User:"_s,
                           u"&Old Password:"_s,
                           u"&New Password:"_s,
                           u"&Verify:"_s}
            << u"Password Entry"_s;
    }

    void captions()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QStringList, labels);
        QFETCH(QString, groupBox);
        auto form = MakeDialog(dialog);
        QCOMPARE(form->windowTitle(), title);
        QStringList shown;
        // Labels with empty text are skipped; the rest are compared in the order findChildren
        // returns them.
        for (const QLabel* label : form->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                shown.append(label->text());
        }
        // The change-password hint is spread over two labels.
        QCOMPARE(shown, labels);
        QCOMPARE(form->findChild<QGroupBox*>()->title(), groupBox);
        QCOMPARE(form->findChild<QPushButton*>(u"OKBtn"_s)->text(), u"OK"_s);
        QCOMPARE(form->findChild<QPushButton*>(u"CancelBtn"_s)->text(), u"Cancel"_s);
    }

    void passwordBoxes_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("echo");
        // The add-user dialog shows what is typed; the change-password dialog masks it.
        QTest::newRow("add user: password")
            << u"TAddUserForm"_s << u"NewPassword"_s << int(QLineEdit::Normal);
        QTest::newRow("add user: verify")
            << u"TAddUserForm"_s << u"ConfirmPassword"_s << int(QLineEdit::Normal);
        QTest::newRow("change: old")
            << u"TChangePasswordForm"_s << u"OldPassword"_s << int(QLineEdit::Password);
        QTest::newRow("change: new")
            << u"TChangePasswordForm"_s << u"NewPassword"_s << int(QLineEdit::Password);
        QTest::newRow("change: verify")
            << u"TChangePasswordForm"_s << u"ConfirmPassword"_s << int(QLineEdit::Password);
    }

    void passwordBoxes()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, box);
        QFETCH(int, echo);
        auto form = MakeDialog(dialog);
        // Normal in the add-user dialog, Password in the change-password dialog.
        QCOMPARE(int(Box(*form, box)->echoMode()), echo);
    }

    void changePasswordHintFollowsPasswordRequired_data()
    {
        QTest::addColumn<bool>("required");
        QTest::newRow("required") << true;
        QTest::newRow("not required") << false;
    }

    void changePasswordHintFollowsPasswordRequired()
    {
        QFETCH(bool, required);
        TScriptedPrompts prompts;
        TAstaSecurity security(prompts);
        security.SetUsername(u"Carol"_s);
        security.SetPasswordRequired(required);
        // Starts opposite to the expected value, so a match shows the answer ran.
        bool hintShown = !required;
        QString user;
        bool readOnly = false;
        // The answer records the hint's visibility and the current-user box, then cancels.
        prompts.AnswerDialog<TChangePasswordForm>([&](TChangePasswordForm& form) {
            form.show();
            hintShown = form.InfoPanel->isVisible();
            user = form.CurrentUserName->text();
            readOnly = form.CurrentUserName->isReadOnly();
            form.hide();
            return int(QDialog::Rejected);
        });
        // Cancel: nothing is sent (the component has no connection, a call would fail).
        security.ChangePasswordDialog(nullptr);
        QCOMPARE(hintShown, required);
        QCOMPARE(user, u"Carol"_s);
        QVERIFY(readOnly);
        // Exactly one dialog is shown, titled Change Password.
        QCOMPARE(prompts.Shown().size(), 1);
        QCOMPARE(prompts.Shown().at(0).Text, u"Change Password"_s);
    }

    void whosOnList()
    {
        TScriptedPrompts prompts;
        TAstaSecurity security(prompts);
        TWhosOnForm form(security, prompts);
        QCOMPARE(form.windowTitle(), u"Who's Logged On"_s);
        QTreeWidget& list = *form.UserList;
        QCOMPARE(list.headerItem()->text(0), u"User Name"_s);
        QCOMPARE(list.headerItem()->text(1), u"Logon Time"_s);
        // Both columns 135 wide; the list sorts by user name, ascending.
        QCOMPARE(list.columnWidth(0), 135);
        QCOMPARE(list.columnWidth(1), 135);
        QVERIFY(list.isSortingEnabled());
        QCOMPARE(list.header()->sortIndicatorSection(), 0);
        QCOMPARE(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(form.RefreshBtn->text(), u"&Refresh"_s);
        QCOMPARE(form.OKBtn->text(), u"&OK"_s);
        QVERIFY(form.OKBtn->isDefault());
    }

    void whosOnRefreshFailureIsShown()
    {
        TScriptedPrompts prompts;
        TAstaSecurity security(prompts);
        TWhosOnForm form(security, prompts);
        // A row present before the refresh is tried.
        new QTreeWidgetItem(form.UserList, {u"Earlier"_s});
        // With no connection, Refresh must show this error; PendingAnswers of 0 afterwards shows
        // it was used.
        prompts.Expect(TPromptKind::Error, u"No Socket! or Socket Not Active"_s);
        QTest::mouseClick(form.RefreshBtn, Qt::LeftButton);
        QCOMPARE(prompts.PendingAnswers(), 0);
    }

    void dragStartsPastTheDragDistanceWithASelection_data()
    {
        QTest::addColumn<bool>("pressOnItem");
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("started");
        // The threshold is the platform's drag distance: two past it starts a drag, one short of
        // it does not.
        const int threshold = QApplication::startDragDistance();
        QTest::newRow("past the distance") << true << threshold + 2 << true;
        QTest::newRow("not far enough") << true << threshold - 1 << false;
        QTest::newRow("nothing selected") << false << threshold + 2 << false;
    }

    void dragStartsPastTheDragDistanceWithASelection()
    {
        QFETCH(bool, pressOnItem);
        QFETCH(int, distance);
        QFETCH(bool, started);
        auto list = ShownList({u"Loaders"_s, u"Sales"_s});
        QSignalSpy drags(list.get(), &TDragListBox::DragStarted);
        // Below the last item nothing gets selected.
        const QPoint press = pressOnItem ? ItemCentre(*list, u"Sales"_s) : QPoint(20, 150);
        // Press, move straight down by the distance, then release.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(list->viewport(), press + QPoint(0, distance));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, press + QPoint(0, distance));
        // DragStarted fires once only for a press on an item and a move past the distance; a press
        // in the empty area selects nothing and starts no drag.
        QCOMPARE(drags.size(), started ? 1 : 0);
        // A press on Sales selects it whether or not a drag starts.
        QCOMPARE(list->SelectedNames(), pressOnItem ? QStringList{u"Sales"_s} : QStringList());
    }

    void dragCarriesTheSelectedNames()
    {
        auto list = ShownList({u"Admin"_s, u"Loaders"_s, u"Sales"_s});
        // Selected in reverse, the third item then the first; the data still lists them in list
        // order, one per line: "Admin\nSales".
        list->item(2)->setSelected(true);
        list->item(0)->setSelected(true);
        // The test keeps the QMimeData from DragData in a unique_ptr.
        std::unique_ptr<QMimeData> data(list->DragData());
        QCOMPARE(QString::fromUtf8(data->data(TDragListBox::MimeType)), u"Admin\nSales"_s);
    }

    void dropsAreTakenFromAccountListsOnly_data()
    {
        QTest::addColumn<bool>("ours");
        QTest::newRow("names from a list box") << true;
        QTest::newRow("plain text") << false;
    }

    void dropsAreTakenFromAccountListsOnly()
    {
        QFETCH(bool, ours);
        auto source = ShownList({u"Sales"_s});
        source->item(0)->setSelected(true);
        auto target = ShownList({u"Admin"_s});
        QSignalSpy dropped(target.get(), &TDragListBox::Dropped);
        // Plain text carries the name only as text, not under TDragListBox::MimeType.
        std::unique_ptr<QMimeData> data(ours ? source->DragData() : new QMimeData);
        if (!ours)
            data->setText(u"Sales"_s);
        const QPoint at(20, 20);
        // The enter is accepted only for data under TDragListBox::MimeType.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), ours);
        // The drop is sent even after a refused enter; Dropped fires only for the list boxes' own
        // data.
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target->viewport(), &drop);
        QCOMPARE(dropped.size(), ours ? 1 : 0);
        // A drop moves nothing by itself.
        QCOMPARE(Texts(*target), QStringList{u"Admin"_s});
        QCOMPARE(Texts(*source), QStringList{u"Sales"_s});
    }

    void nameBoxTakesOnlyTheBeginningOfAName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("whole name") << u"Sales"_s << u"Sales"_s << u"Sales"_s;
        // Typed text keeps its case, but ChosenName gives the stored spelling.
        QTest::newRow("other case") << u"sales"_s << u"sales"_s << u"Sales"_s;
        // "Sal" begins two names and is none of them, so nothing is chosen.
        QTest::newRow("beginning only") << u"Sal"_s << u"Sal"_s << QString();
        // After "Sa", x and z lead to no name and are ignored, l and t are kept, giving "Salt", a
        // whole name.
        QTest::newRow("keys leading nowhere ignored") << u"Saxlzt"_s << u"Salt"_s << u"Salt"_s;
        // X begins no name, so every key is ignored and the box stays empty.
        QTest::newRow("not a name") << u"Xyz"_s << QString() << QString();
    }

    void nameBoxTakesOnlyTheBeginningOfAName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        TNameComboBox box;
        box.setCompleter(nullptr); // no completion, to see the typed text itself
        // Given out of order; two of the three names begin with "Sal".
        box.SetEntries({u"Sales"_s, u"Admin"_s, u"Salt"_s});
        QTest::keyClicks(box.lineEdit(), typed);
        QCOMPARE(box.currentText(), shown);
        QCOMPARE(box.ChosenName(), chosen);
    }

    void nameBoxKeepsItsNamesSorted()
    {
        TNameComboBox box;
        QSignalSpy changes(&box, &QComboBox::currentTextChanged);
        box.SetEntries({u"Sales"_s, u"Admin"_s, u"Pickers"_s});
        // Entries come back sorted.
        QCOMPARE(box.Entries(), (QStringList{u"Admin"_s, u"Pickers"_s, u"Sales"_s}));
        // SetEntries leaves no current text.
        QVERIFY(box.currentText().isEmpty());
        box.AddEntry(u"Loaders"_s);
        box.AddEntry(u"Zed"_s);
        QCOMPARE(box.Entries(),
                 (QStringList{u"Admin"_s, u"Loaders"_s, u"Pickers"_s, u"Sales"_s, u"Zed"_s}));
        // SetTextQuietly and the removal of the chosen name, which clears ChosenName, emit no
        // currentTextChanged, as the empty spy shows.
        box.SetTextQuietly(u"Loaders"_s);
        QCOMPARE(box.ChosenName(), u"Loaders"_s);
        box.RemoveEntry(u"Loaders"_s);
        QCOMPARE(box.ChosenName(), QString());
        QVERIFY(changes.isEmpty());
        // Choosing by index does emit, once.
        box.setCurrentIndex(box.findText(u"Zed"_s));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(box.ChosenName(), u"Zed"_s);
    }
};

QTEST_MAIN(TestAccountControls)
#include "tst_account_controls.moc"
