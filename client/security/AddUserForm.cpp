/*
 * Builds the Add User dialog: a "User Details" box with name, password and verify edits, above OK
 * and Cancel, laid out by the DialogControls helpers. The dialog reads nothing back itself; the
 * edits are public members read by whoever shows it.
 */
#include "client/security/AddUserForm.h"

#include "client/security/DialogControls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using namespace DialogControls;

TAddUserForm::TAddUserForm(QWidget* owner)
    : QDialog(owner)
    , GroupBox1(Named(new QGroupBox(u"User Details"_s, this), u"GroupBox1"_s))
    , UserName(Named(new QLineEdit(GroupBox1), u"UserName"_s))
    , NewPassword(Named(new QLineEdit(GroupBox1), u"NewPassword"_s))
    , ConfirmPassword(Named(new QLineEdit(GroupBox1), u"ConfirmPassword"_s))
    , OKBtn(Named(new QPushButton(u"OK"_s, this), u"OKBtn"_s))
    , CancelBtn(Named(new QPushButton(u"Cancel"_s, this), u"CancelBtn"_s))
{
    setObjectName(u"AddUserForm"_s);
    setWindowTitle(u"Add User"_s);

    auto* fields = new QFormLayout(GroupBox1);
    fields->addRow(BuddyLabel(u"&Name:"_s, UserName), UserName);
    fields->addRow(BuddyLabel(u"&Password:"_s, NewPassword), NewPassword);
    fields->addRow(BuddyLabel(u"&Verify:"_s, ConfirmPassword), ConfirmPassword);
    // The same character filter is applied to both password edits as to the name.
    for (QLineEdit* edit : {UserName, NewPassword, ConfirmPassword})
        AcceptNameCharactersOnly(*edit);

    StackFixed(*this, {GroupBox1, DialogButtons(*this, OKBtn, CancelBtn)});
}

TAddUserForm::~TAddUserForm() = default;
