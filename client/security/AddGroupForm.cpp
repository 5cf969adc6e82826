/*
 * Builds the Add Group dialog: a "Group Details" box with one name edit, limited by
 * AcceptNameCharactersOnly, above OK and Cancel buttons, laid out by the shared DialogControls
 * helpers.
 */
#include "client/security/AddGroupForm.h"

#include "client/security/DialogControls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using namespace DialogControls;

TAddGroupForm::TAddGroupForm(QWidget* owner)
    : QDialog(owner)
    , GroupBox1(Named(new QGroupBox(u"Group Details"_s, this), u"GroupBox1"_s))
    , GroupName(Named(new QLineEdit(GroupBox1), u"GroupName"_s))
    , OKBtn(Named(new QPushButton(u"OK"_s, this), u"OKBtn"_s))
    , CancelBtn(Named(new QPushButton(u"Cancel"_s, this), u"CancelBtn"_s))
{
    setObjectName(u"AddGroupForm"_s);
    setWindowTitle(u"Add Group"_s);

    auto* fields = new QFormLayout(GroupBox1);
    // The "&" in the label text marks its mnemonic letter, and the label is tied to GroupName.
    fields->addRow(BuddyLabel(u"&Name:"_s, GroupName), GroupName);
    AcceptNameCharactersOnly(*GroupName);

    StackFixed(*this, {GroupBox1, DialogButtons(*this, OKBtn, CancelBtn)});
}

TAddGroupForm::~TAddGroupForm() = default;
