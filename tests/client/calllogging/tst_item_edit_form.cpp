// The address and reference editor against a real kivo-server: edits are written before the
// next entry shows and on closing, deletions ask first, and the server's refusals are shown
// with their own text. The customer id and the texts hold quotes.
#include "client/calllogging/ItemEditForm.h"
#include "client/data/DBQuery.h"
#include "client/data/SqlQuote.h"
#include "server/db/Database.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exercises the item edit dialog against a started test server whose delete triggers refuse rows
// holding the locked text. initTestCase prepares the triggers, starts the server and logs on once;
// init then restores both customers' rows and gives each test a fresh query and prompt script for
// its dialog. Each test opens the dialog through Open, drives it with real mouse and key events,
// and then checks four things: the dialog's Items, the statements recorded on FGeneric, the
// prompts in FPrompts, and the rows read back through Stored for both customers.
const QString Customer = u"O'Brien"_s;
// Holds the same texts, which the editor must leave alone.
const QString OtherCustomer = u"D'Arcy"_s;
// Rows with this text cannot be deleted: the server refuses.
const QString Locked = u"Locked"_s;
// The text each trigger raises; the refusal test checks that the server's message contains it.
const QString LockedMessage = u"Remembered item is locked"_s;

// One remembered list: its table, its column and the customer's entries (the locked one
// last).
struct TListKind {
    // Table the form is expected to name in its update and delete statements.
    QString Table;
    // Column holding the entry text, compared against the old text in those statements.
    QString Column;
    // Tests pick rows by index into this order, so Locked sits at index 3 and indexes 0 to 2 are
    // freely editable.
    QStringList Entries;
};

// Any type other than ltAddress gets the reference list.
TListKind KindOf(TListType type)
{
    if (type == ltAddress)
        return {u"CustomerAddress"_s,
                u"Address"_s,
                {u"1 O'Connell St"_s, u"2 Queen's Rd"_s, u"3 St Mary's Bay"_s, Locked}};
    return {u"CustomerReference"_s,
            u"Reference"_s,
            {u"Job 'A'"_s, u"Pat's order"_s, u"PO 77"_s, Locked}};
}

// Takes its argument by value, so the caller's list keeps its order. Stored returns rows sorted,
// so expectations must be sorted too. For example, the reference entries come out as "Job 'A'",
// "Locked", "PO 77", "Pat's order", because 'O' sorts before 'a'.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Passed to FServer.Prepare. It adds one trigger per table that aborts the delete of any row whose
// entry is Locked, for every customer.
void AddTriggers(TDatabase& db)
{
    for (TListType type : {ltReference, ltAddress}) {
        const TListKind kind = KindOf(type);
        // For addresses this builds "create trigger CustomerAddressLocked before delete on
        // CustomerAddress when old.Address = 'Locked' begin select raise(abort, 'Remembered item
        // is locked'); end;".
        db.ExecScript(u"create trigger %1Locked before delete on %1 when old.%2 = '%3' "
                      "begin select raise(abort, '%4'); end;"_s.arg(kind.Table, kind.Column, Locked,
                                                                    LockedMessage));
    }
}

} // namespace

class TestItemEditForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controls();
    void itemsProperty();
    void pickingAnEntryShowsIt_data();
    void pickingAnEntryShowsIt();
    void editIsWrittenBeforeTheNextEntryShows_data();
    void editIsWrittenBeforeTheNextEntryShows();
    void editIsWrittenOnClosing_data();
    void editIsWrittenOnClosing();
    void keyboardOnly_data();
    void keyboardOnly();
    void nothingPickedOnOpening();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deletingAnEditedEntryRemovesItsRow_data();
    void deletingAnEditedEntryRemovesItsRow();
    void refusalsShowTheServerText_data();
    void refusalsShowTheServerText();

private:
    // Adds the int "type" data column, which holds a TListType cast to int; controls() pins those
    // numeric values.
    void AddTypeColumn();
    // The customer's rows as the server has them, sorted; rows of `customer` when given.
    QStringList Stored(TListType type, const QString& customer = Customer);
    void ResetRows();
    // A dialog on the customer's entries, shown and active.
    std::unique_ptr<TItemEditForm> Open(TListType type);
    void ClickEntry(TItemEditForm& form, int row);
    // Replaces edItem's text by typing.
    static void Type(TItemEditForm& form, const QString& text);
    // The server's message for a statement that must fail.
    QString RefusalOf(const QString& sql);

    // Prepared and started once for the whole test case.
    TTestServer FServer;
    // Logged on as admin once and shared by every query here and by each form's FGeneric.
    TDBConnection FConnection;
    // Handed to each form. It is recreated per test so that its Sql() holds only what that test's
    // form set.
    std::unique_ptr<TDBQuery> FGeneric;
    // Queued answers and expectations are consumed by the form's prompts; Shown() records what was
    // actually asked.
    std::unique_ptr<TScriptedPrompts> FPrompts;
};

void TestItemEditForm::initTestCase()
{
    // Triggers must be added before Start so that they exist when the server serves the
    // connection.
    FServer.Prepare(AddTriggers);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    QVERIFY(LogOnAdmin(FConnection, FServer));
}

void TestItemEditForm::init()
{
    // Runs before the test's query exists, on its own queries, so FGeneric records nothing from
    // the reset.
    ResetRows();
    FGeneric = std::make_unique<TDBQuery>(&FConnection);
    FPrompts = std::make_unique<TScriptedPrompts>();
}

void TestItemEditForm::cleanup()
{
    // The forms are locals of the test functions and are already gone here, so the objects they
    // referenced can be released.
    FPrompts.reset();
    FGeneric.reset();
}

// Every test starts from both customers holding all entries.
void TestItemEditForm::ResetRows()
{
    for (TListType type : {ltReference, ltAddress}) {
        const TListKind kind = KindOf(type);
        TDBQuery query(&FConnection);
        // Deletes every non-locked row of both customers. Locked rows cannot be deleted, because
        // the trigger aborts, so they stay.
        query.SetSql({u"delete from %1 where %2<>:Locked"_s.arg(kind.Table, kind.Column)});
        query.ParamByName(u"Locked"_s).SetAsString(Locked);
        query.ExecSql();
        // After the delete only locked rows remain, so any count above zero means they survived an
        // earlier reset. Inserting them again would repeat an existing customer and text pair.
        query.SetSql({u"select count(*) as N from %1"_s.arg(kind.Table)});
        query.Open();
        const bool lockedThere = query.FieldByName(u"N"_s).AsInteger() > 0;
        for (const QString& customer : {Customer, OtherCustomer}) {
            for (const QString& entry : kind.Entries) {
                if (entry == Locked && lockedThere)
                    continue;
                // Parameters carry the quoted texts here, whereas the form's statements are
                // expected to embed them through QuotedSql.
                query.SetSql({u"insert into %1 (CustomerID, %2) values (:ID, :Entry)"_s.arg(
                    kind.Table, kind.Column)});
                query.ParamByName(u"ID"_s).SetAsString(customer);
                query.ParamByName(u"Entry"_s).SetAsString(entry);
                query.ExecSql();
            }
        }
    }
}

QStringList TestItemEditForm::Stored(TListType type, const QString& customer)
{
    const TListKind kind = KindOf(type);
    TDBQuery query(&FConnection);
    query.SetSql({u"select %1 from %2 where CustomerID=:ID"_s.arg(kind.Column, kind.Table)});
    query.ParamByName(u"ID"_s).SetAsString(customer);
    query.Open();
    QStringList rows;
    // Rows are sorted afterwards because the select gives no order.
    for (query.First(); !query.Eof(); query.Next())
        rows << query.FieldByName(kind.Column).AsString();
    rows.sort();
    return rows;
}

// Runs the statement on its own query. It returns the TDBError message, or an empty string when
// the statement succeeded, in which case the statement really changed the server.
QString TestItemEditForm::RefusalOf(const QString& sql)
{
    TDBQuery query(&FConnection);
    query.SetSql({sql});
    try {
        query.ExecSql();
    } catch (const TDBError& error) {
        return error.Message();
    }
    return {};
}

void TestItemEditForm::AddTypeColumn()
{
    QTest::addColumn<int>("type");
}

std::unique_ptr<TItemEditForm> TestItemEditForm::Open(TListType type)
{
    // The form holds FGeneric and FPrompts by reference, so it must not outlive the test function
    // that opened it.
    auto form = std::make_unique<TItemEditForm>(*FGeneric, *FPrompts);
    form->SetItems(KindOf(type).Entries);
    form->SetPersonID(Customer);
    form->SetListType(type);
    form->show();
    // Callers QVERIFY the result, so a window that never becomes active fails the test instead of
    // sending events to an inactive dialog.
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    return form;
}

void TestItemEditForm::ClickEntry(TItemEditForm& form, int row)
{
    QListWidget& list = *form.edItemList;
    // Clicks the centre of the row's rectangle on the viewport, taking the same mouse path a user
    // would. The row must exist.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(row)).center());
}

void TestItemEditForm::Type(TItemEditForm& form, const QString& text)
{
    form.edItem->setFocus();
    // Selecting first makes the typed keys replace the whole text instead of inserting at the
    // cursor.
    form.edItem->selectAll();
    QTest::keyClicks(form.edItem, text);
}

void TestItemEditForm::controls()
{
    TItemEditForm form(*FGeneric, *FPrompts);
    QCOMPARE(form.windowTitle(), u"Edit Items"_s);
    QStringList labels;
    // Every label must have a buddy, so its mnemonic reaches a control; the expected order is the
    // order findChildren returns.
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        labels << label->text();
        QVERIFY(label->buddy() != nullptr);
    }
    QCOMPARE(labels, (QStringList{u"Available Items"_s, u"Item"_s}));
    QCOMPARE(form.btnDelete->text(), u"Delete"_s);
    QCOMPARE(form.btnClose->text(), u"Close"_s);
    QCOMPARE(form.edItemList->objectName(), u"edItemList"_s);
    QCOMPARE(form.edItem->objectName(), u"edItem"_s);
    // A new form defaults to the reference list.
    QCOMPARE(form.ListType(), ltReference);
    // The _data columns store the type as an int, so these numeric values must hold.
    QCOMPARE(int(ltReference), 0);
    QCOMPARE(int(ltAddress), 1);
}

// Setting copies the texts; nothing is picked, nothing is written.
void TestItemEditForm::itemsProperty()
{
    TItemEditForm form(*FGeneric, *FPrompts);
    QStringList items{u"a'b"_s, u"c"_s};
    form.SetItems(items);
    // Appending after SetItems shows that the form kept its own copy.
    items.append(u"later"_s);
    QCOMPARE(form.Items(), (QStringList{u"a'b"_s, u"c"_s}));
    QCOMPARE(form.edItemList->currentRow(), -1);
    QVERIFY(form.edItem->text().isEmpty());
    form.SetItems({u"x"_s});
    QCOMPARE(form.Items(), QStringList{u"x"_s});
    form.SetPersonID(Customer);
    QCOMPARE(form.PersonID(), Customer);
    form.SetListType(ltAddress);
    QCOMPARE(form.ListType(), ltAddress);
}

void TestItemEditForm::pickingAnEntryShowsIt_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("one") << QList<int>{1};
    QTest::newRow("another after one") << QList<int>{0, 2};
    // Clicking the already picked row again must still show it and write nothing.
    QTest::newRow("the same twice") << QList<int>{2, 2};
}

// Picking without typing shows the entry and writes nothing.
void TestItemEditForm::pickingAnEntryShowsIt()
{
    QFETCH(QList<int>, rows);
    const auto form = Open(ltReference);
    QVERIFY(form);
    const QStringList before = Stored(ltReference);
    for (int row : rows) {
        ClickEntry(*form, row);
        QCOMPARE(form->edItem->text(), KindOf(ltReference).Entries.at(row));
    }
    QCOMPARE(form->Items(), KindOf(ltReference).Entries);
    // An empty Sql() means the form issued nothing through FGeneric.
    QVERIFY(FGeneric->Sql().isEmpty());
    QCOMPARE(Stored(ltReference), before);
}

void TestItemEditForm::editIsWrittenBeforeTheNextEntryShows_data()
{
    AddTypeColumn();
    QTest::addColumn<QString>("edited");
    QTest::newRow("reference") << int(ltReference) << u"Job 'A' for O'Neill's"_s;
    QTest::newRow("address") << int(ltAddress) << u"10 O'Connell St, Pat's"_s;
}

void TestItemEditForm::editIsWrittenBeforeTheNextEntryShows()
{
    QFETCH(int, type);
    QFETCH(QString, edited);
    const auto listType = TListType(type);
    const TListKind kind = KindOf(listType);
    const auto form = Open(listType);
    QVERIFY(form);

    ClickEntry(*form, 0);
    Type(*form, edited);
    // The list follows the typing; the server does not yet.
    QCOMPARE(form->edItemList->item(0)->text(), edited);
    // Before the next pick the server still has the original rows.
    QCOMPARE(Stored(listType), Sorted(kind.Entries));

    QStringList storedWhenShown;
    // The lambda fires when edItem switches to entry 1's text and reads the server at that moment,
    // proving that the update ran before the next entry appeared.
    connect(form->edItem, &QLineEdit::textChanged, this, [&](const QString& text) {
        if (text == kind.Entries.at(1))
            storedWhenShown = Stored(listType);
    });
    ClickEntry(*form, 1);
    QStringList expected = kind.Entries;
    expected[0] = edited;
    QCOMPARE(storedWhenShown, Sorted(expected));
    QCOMPARE(form->edItem->text(), kind.Entries.at(1));
    QCOMPARE(form->Items(), expected);
    // The statement's where clause names the customer, so the other customer's identical texts
    // stay put.
    QCOMPARE(Stored(listType, OtherCustomer), Sorted(kind.Entries));
    // Exactly one statement, with every text passed through QuotedSql, and the old text used to
    // find the row.
    QCOMPARE(FGeneric->Sql(),
             QStringList{u"update %1 set %2=%3 where customerid=%4 and %2=%5"_s.arg(
                 kind.Table, kind.Column, QuotedSql(edited), QuotedSql(Customer),
                 QuotedSql(kind.Entries.at(0)))});
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestItemEditForm::editIsWrittenOnClosing_data()
{
    AddTypeColumn();
    QTest::addColumn<QString>("closing");
    QTest::addColumn<int>("result");
    // Close accepts; Escape and the window's close box reject. Each of the three paths must still
    // write the edit.
    QTest::newRow("reference, Close") << int(ltReference) << u"Close"_s << int(QDialog::Accepted);
    QTest::newRow("address, Close") << int(ltAddress) << u"Close"_s << int(QDialog::Accepted);
    QTest::newRow("reference, Escape") << int(ltReference) << u"Escape"_s << int(QDialog::Rejected);
    QTest::newRow("address, close box")
        << int(ltAddress) << u"close box"_s << int(QDialog::Rejected);
}

void TestItemEditForm::editIsWrittenOnClosing()
{
    QFETCH(int, type);
    QFETCH(QString, closing);
    QFETCH(int, result);
    const auto listType = TListType(type);
    const TListKind kind = KindOf(listType);
    const auto form = Open(listType);
    QVERIFY(form);
    // Setting -1 separates "never set" from Rejected, which is 0.
    form->setResult(-1);

    ClickEntry(*form, 2);
    Type(*form, u"Tom's 'new' one"_s);
    if (closing == u"Close"_s)
        QTest::mouseClick(form->btnClose, Qt::LeftButton);
    else if (closing == u"Escape"_s)
        QTest::keyClick(form->edItem, Qt::Key_Escape);
    else
        form->close();

    QVERIFY(form->isHidden());
    QCOMPARE(form->result(), result);
    QStringList expected = kind.Entries;
    expected[2] = u"Tom's 'new' one"_s;
    QCOMPARE(Stored(listType), Sorted(expected));
    QCOMPARE(Stored(listType, OtherCustomer), Sorted(kind.Entries));
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestItemEditForm::keyboardOnly_data()
{
    AddTypeColumn();
    QTest::newRow("reference") << int(ltReference);
    QTest::newRow("address") << int(ltAddress);
}

// The list has the focus first; arrows pick, Tab moves on to the text and the buttons.
void TestItemEditForm::keyboardOnly()
{
    QFETCH(int, type);
    const auto listType = TListType(type);
    const TListKind kind = KindOf(listType);
    const auto form = Open(listType);
    QVERIFY(form);
    QCOMPARE(QApplication::focusWidget(), form->edItemList);

    // Qt made row 0 current on opening, so Down moves to row 1 and picks it.
    QTest::keyClick(form->edItemList, Qt::Key_Down);
    QCOMPARE(form->edItem->text(), kind.Entries.at(1));
    QTest::keyClick(form->edItemList, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->edItem);
    // QLineEdit selects all its text when Tab brings it focus, so these keys replace entry 1
    // entirely, giving "Kim's".
    QTest::keyClicks(form->edItem, u"Kim's"_s);
    QTest::keyClick(form->edItem, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->btnDelete);
    QTest::keyClick(form->btnDelete, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->btnClose);
    // Space on the focused button clicks it, which accepts and writes the edit.
    QTest::keyClick(form->btnClose, Qt::Key_Space);

    QVERIFY(form->isHidden());
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QStringList expected = kind.Entries;
    expected[1] = u"Kim's"_s;
    QCOMPARE(Stored(listType), Sorted(expected));
}

// The list has the focus and Qt makes its first entry current, but nothing is picked yet:
// Delete asks nothing and typing changes no entry.
void TestItemEditForm::nothingPickedOnOpening()
{
    const auto form = Open(ltReference);
    QVERIFY(form);
    QVERIFY(form->edItem->text().isEmpty());
    // With nothing picked, Delete must not prompt; the check that Shown() is empty confirms this.
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    // Typing with nothing picked must not rename any entry.
    Type(*form, u"Stray"_s);
    QTest::mouseClick(form->btnClose, Qt::LeftButton);
    QCOMPARE(form->Items(), KindOf(ltReference).Entries);
    QCOMPARE(Stored(ltReference), Sorted(KindOf(ltReference).Entries));
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestItemEditForm::deleteAsksFirst_data()
{
    AddTypeColumn();
    QTest::addColumn<bool>("yes");
    QTest::newRow("reference, No") << int(ltReference) << false;
    QTest::newRow("reference, Yes") << int(ltReference) << true;
    QTest::newRow("address, No") << int(ltAddress) << false;
    QTest::newRow("address, Yes") << int(ltAddress) << true;
}

void TestItemEditForm::deleteAsksFirst()
{
    QFETCH(int, type);
    QFETCH(bool, yes);
    const auto listType = TListType(type);
    const TListKind kind = KindOf(listType);
    const auto form = Open(listType);
    QVERIFY(form);

    ClickEntry(*form, 1);
    const QString entry = kind.Entries.at(1);
    // Queues the answer together with the exact prompt text, which quotes the raw entry, for
    // example "Are you sure you want to delete '2 Queen's Rd'?".
    FPrompts->Answer(TPromptKind::ConfirmYesNo, yes ? TPromptAnswer::Yes : TPromptAnswer::No,
                     u"Are you sure you want to delete '%1'?"_s.arg(entry));
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    // No answers pending means the prompt was asked and its answer was used.
    QCOMPARE(FPrompts->PendingAnswers(), 0);

    QStringList expected = kind.Entries;
    if (yes)
        expected.removeAt(1);
    QCOMPARE(form->Items(), expected);
    QCOMPARE(Stored(listType), Sorted(expected));
    QCOMPARE(Stored(listType, OtherCustomer), Sorted(kind.Entries));
    // Exactly one prompt, whichever answer was given.
    QCOMPARE(FPrompts->Shown().size(), 1);
}

void TestItemEditForm::deletingAnEditedEntryRemovesItsRow_data()
{
    AddTypeColumn();
    QTest::newRow("reference") << int(ltReference);
    QTest::newRow("address") << int(ltAddress);
}

// The edit is written first, so the row the delete names is the one on the server.
void TestItemEditForm::deletingAnEditedEntryRemovesItsRow()
{
    QFETCH(int, type);
    const auto listType = TListType(type);
    const TListKind kind = KindOf(listType);
    const auto form = Open(listType);
    QVERIFY(form);

    ClickEntry(*form, 1);
    Type(*form, u"Renamed 'one'"_s);
    // The prompt names the typed text rather than the original entry, because the edit is written
    // before the delete is asked.
    FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                     u"Are you sure you want to delete 'Renamed 'one''?"_s);
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    QTest::mouseClick(form->btnClose, Qt::LeftButton);

    QStringList expected = kind.Entries;
    expected.removeAt(1);
    QCOMPARE(form->Items(), expected);
    QCOMPARE(Stored(listType), Sorted(expected));
    QCOMPARE(Stored(listType, OtherCustomer), Sorted(kind.Entries));
}

void TestItemEditForm::refusalsShowTheServerText_data()
{
    AddTypeColumn();
    QTest::addColumn<QString>("action");
    QTest::newRow("reference, update to a text it already has") << int(ltReference) << u"update"_s;
    QTest::newRow("address, update to a text it already has") << int(ltAddress) << u"update"_s;
    QTest::newRow("reference, delete of a locked row") << int(ltReference) << u"delete"_s;
    QTest::newRow("address, delete of a locked row") << int(ltAddress) << u"delete"_s;
}

// The update makes a duplicate key; the delete hits a row the server keeps. Both show the
// server's own text, change nothing on the server and leave the list as it was.
void TestItemEditForm::refusalsShowTheServerText()
{
    QFETCH(int, type);
    QFETCH(QString, action);
    const auto listType = TListType(type);
    const TListKind kind = KindOf(listType);
    const auto form = Open(listType);
    QVERIFY(form);
    QStringList expectedItems = kind.Entries;
    QString statement;

    if (action == u"update"_s) {
        ClickEntry(*form, 0);
        // Gives entry 0 the same text as entry 1 for the same customer, so the update meets an
        // existing row.
        Type(*form, kind.Entries.at(1));
        // The list follows the typing even though the server will refuse.
        expectedItems[0] = kind.Entries.at(1);
        statement = u"update %1 set %2=%3 where customerid=%4 and %2=%5"_s.arg(
            kind.Table, kind.Column, QuotedSql(kind.Entries.at(1)), QuotedSql(Customer),
            QuotedSql(kind.Entries.at(0)));
    } else {
        ClickEntry(*form, kind.Entries.indexOf(Locked));
        // Here the Yes answer is queued without a prompt text, unlike in deleteAsksFirst.
        FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes);
        statement = u"delete from %1 where customerid=%2 and %3=%4"_s.arg(
            kind.Table, QuotedSql(Customer), kind.Column, QuotedSql(Locked));
    }
    // Runs the very statement the form will send, to learn the server's exact message. Because it
    // fails, nothing changes.
    const QString refusal = RefusalOf(statement);
    QVERIFY(!refusal.isEmpty());
    if (action == u"delete"_s)
        QVERIFY2(refusal.contains(LockedMessage), qPrintable(refusal));
    // The form must show an error prompt carrying that same text.
    FPrompts->Expect(TPromptKind::Error, refusal);

    // The update is written on closing; the delete needs Delete and the queued Yes.
    QTest::mouseClick(action == u"update"_s ? form->btnClose : form->btnDelete, Qt::LeftButton);

    // Both the queued Yes and the error expectation must have been used.
    QCOMPARE(FPrompts->PendingAnswers(), 0);
    QCOMPARE(FGeneric->Sql(), QStringList{statement});
    QCOMPARE(form->Items(), expectedItems);
    // After both refusals the server still holds the original rows.
    QCOMPARE(Stored(listType), Sorted(kind.Entries));
}

// Supplies main, creating the application the widgets need and running every slot above.
QTEST_MAIN(TestItemEditForm)
#include "tst_item_edit_form.moc"
