// The zone picker: its controls, the count it shows and gives back, and its use at the
// keyboard and with the mouse.
#include "client/calllogging/ZoneSelectForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Each private slot is one Qt Test case. A slot ending in _data supplies the rows for the slot of
// the same name, and QTest runs that slot once for each row.
class TestZoneSelectForm : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void areasShowInDisabledBoxes();
    void setZones_data();
    void setZones();
    void keyboard_data();
    void keyboard();
    void buttons_data();
    void buttons();

private:
    // Shows the dialog and waits until it holds the keyboard focus.
    static bool ShowActive(TZoneSelectForm& form);
};

// This returns false if the window is not active within qWaitForWindowActive's default timeout.
// Callers wrap it in QVERIFY, so the test stops instead of sending keys to a window that has no
// focus.
bool TestZoneSelectForm::ShowActive(TZoneSelectForm& form)
{
    form.show();
    return QTest::qWaitForWindowActive(&form);
}

void TestZoneSelectForm::controls()
{
    TZoneSelectForm form;
    QCOMPARE(form.windowTitle(), u"Zone Selection"_s);
    QStringList texts;
    // The labels are compared in the order findChildren returns them, so their order matters as
    // well as their text.
    for (const QLabel* label : form.findChildren<QLabel*>())
        texts << label->text();
    QCOMPARE(texts, (QStringList{u"Cannot find a route between"_s, u"and"_s,
                                 u"How many zones is this?"_s}));
    QStringList entries;
    for (int index = 0; index < form.edZones->count(); ++index)
        entries << form.edZones->itemText(index);
    QStringList expected;
    // The count box must hold exactly "1" to "15", in order.
    for (int zone = 1; zone <= 15; ++zone)
        expected << QString::number(zone);
    QCOMPARE(entries, expected);
    QVERIFY(!form.edZones->isEditable());
    QCOMPARE(form.edZones->maxVisibleItems(), 15);
    // Before any SetZones, the last entry, 15, is selected.
    QCOMPARE(form.edZones->currentText(), u"15"_s);
    QCOMPARE(form.btnOk->text(), u"OK"_s);
    QCOMPARE(form.btnCancel->text(), u"Cancel"_s);
    QVERIFY(form.btnOk->isDefault());
    QVERIFY(!form.btnCancel->isDefault());

    QVERIFY(ShowActive(form));
    // Equal minimum and maximum sizes mean the dialog cannot be resized. This is checked only
    // after the dialog is shown.
    QCOMPARE(form.minimumSize(), form.maximumSize());
}

void TestZoneSelectForm::areasShowInDisabledBoxes()
{
    TZoneSelectForm form;
    form.SetOriginArea(u"St Mary's Bay"_s);
    form.SetDestinationArea(u"Queen's Park"_s);
    QCOMPARE(form.edOriginArea->text(), u"St Mary's Bay"_s);
    QCOMPARE(form.edDestinationArea->text(), u"Queen's Park"_s);
    QVERIFY(!form.edOriginArea->isEnabled());
    QVERIFY(!form.edDestinationArea->isEnabled());
}

// Counts outside 1..15 (20, 0 and -3) fall back to the default "15". Counts inside the range are
// shown as they are; for example, 7 shows "7".
void TestZoneSelectForm::setZones_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("beyond the list") << 20 << u"15"_s;
    QTest::newRow("in the list") << 7 << u"7"_s;
    QTest::newRow("no previous count") << 0 << u"15"_s;
    QTest::newRow("negative") << -3 << u"15"_s;
    QTest::newRow("first entry") << 1 << u"1"_s;
    QTest::newRow("last entry") << 15 << u"15"_s;
}

// The count shown, and the count given back when the user confirms it with Enter.
void TestZoneSelectForm::setZones()
{
    QFETCH(int, given);
    QFETCH(QString, shown);
    TZoneSelectForm form;
    // The box is set to 7 first. An out-of-range row then proves the box falls back to 15 rather
    // than keeping the earlier 7.
    form.SetZones(7);
    form.SetZones(given);
    QCOMPARE(form.edZones->currentText(), shown);
    QVERIFY(ShowActive(form));
    // QDialog turns Return into a click on its default button, which is OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The count given back is the one shown. In the "beyond the list" row, 20 is given, "15" is
    // shown and 15 is returned.
    QCOMPARE(form.Zones(), shown.toInt());
}

// Each row gives the count set before showing, the keys sent in order, the focused widget's name
// after each Tab, the expected result and Zones() afterwards. In "arrows pick the count", 0 shows
// 15, two Up presses move to 14 and then 13, and Return accepts 13. In "tab wraps to the count",
// three Tabs come back to edZones, Down moves 5 to 6, and Return accepts 6.
void TestZoneSelectForm::keyboard_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("focusAfterTabs");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("zones");
    const QStringList none;
    QTest::newRow("enter confirms")
        << 3 << QList<int>{Qt::Key_Return} << none << int(QDialog::Accepted) << 3;
    QTest::newRow("keypad enter confirms")
        << 3 << QList<int>{Qt::Key_Enter} << none << int(QDialog::Accepted) << 3;
    QTest::newRow("arrows pick the count")
        << 0 << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Return} << none << int(QDialog::Accepted)
        << 13;
    // Zones() still gives the shown count after Escape rejects the dialog.
    QTest::newRow("escape cancels")
        << 3 << QList<int>{Qt::Key_Escape} << none << int(QDialog::Rejected) << 3;
    QTest::newRow("tab reaches OK") << 5 << QList<int>{Qt::Key_Down, Qt::Key_Tab, Qt::Key_Space}
                                    << QStringList{u"btnOk"_s} << int(QDialog::Accepted) << 6;
    QTest::newRow("tab reaches Cancel")
        << 5 << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}
        << QStringList{u"btnOk"_s, u"btnCancel"_s} << int(QDialog::Rejected) << 5;
    QTest::newRow("tab wraps to the count")
        << 5 << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}
        << QStringList{u"btnOk"_s, u"btnCancel"_s, u"edZones"_s} << int(QDialog::Accepted) << 6;
}

// The count has the focus when the dialog opens; each key goes to the focused control.
void TestZoneSelectForm::keyboard()
{
    QFETCH(int, previous);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, focusAfterTabs);
    QFETCH(int, result);
    QFETCH(int, zones);
    TZoneSelectForm form;
    form.SetZones(previous);
    // -1 is neither Accepted nor Rejected. The result checked afterwards must therefore come from
    // the keys and not from a leftover value.
    form.setResult(-1);
    QVERIFY(ShowActive(form));
    QCOMPARE(QApplication::focusWidget(), form.edZones);
    QStringList focused;
    for (int key : keys) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // A name is recorded only after a Tab, so rows without Tab expect the empty list.
        if (key == Qt::Key_Tab)
            focused << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(focused, focusAfterTabs);
    QCOMPARE(form.result(), result);
    // Accepting or rejecting the dialog also hides it.
    QVERIFY(form.isHidden());
    QCOMPARE(form.Zones(), zones);
}

void TestZoneSelectForm::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << u"btnOk"_s << int(QDialog::Accepted);
    QTest::newRow("Cancel") << u"btnCancel"_s << int(QDialog::Rejected);
}

void TestZoneSelectForm::buttons()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    TZoneSelectForm form;
    form.SetZones(9);
    form.setResult(-1);
    QVERIFY(ShowActive(form));
    // The row names the button by its object name.
    QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(form.result(), result);
    QVERIFY(form.isHidden());
    // The count set beforehand is given back whichever button is clicked.
    QCOMPARE(form.Zones(), 9);
}

QTEST_MAIN(TestZoneSelectForm)
#include "tst_zone_select_form.moc"
