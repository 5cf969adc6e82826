/*
 * Dialog for choosing which user groups belong to a customer: every group is listed on the left
 * and the chosen ones on the right. The chosen names live in FSelected, filled from the
 * TCustomerUserList at construction; Add, Remove and Clear, by button or double-click, ask FUsers
 * to change FSelected and redraw the right-hand list only when the call returns true. OK accepts
 * the dialog and Cancel rejects it.
 */
#include "client/customers/CustomerUserForm.h"

#include "client/people/CustomerUserList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

QListWidget* GroupList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Sorted, so the groups show alphabetically whatever order they are added in.
    list->setSortingEnabled(true);
    return list;
}

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Not auto-default, so Enter always presses OK, the dialog's default, rather than whichever of
    // these buttons has focus.
    button->setAutoDefault(false);
    return button;
}

QString Selected(const QListWidget& list)
{
    // Only a current item that is also selected counts; otherwise the result is empty and the Add
    // or Remove handler does nothing.
    const QListWidgetItem* item = list.currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

} // namespace

TCustomerUserForm::TCustomerUserForm(TCustomerUserList& users, const QStringList& allGroups,
                                     QWidget* parent)
    : QDialog(parent)
    , AvailableGroups(GroupList(u"AvailableGroups"_s, this))
    , SelectedGroups(GroupList(u"SelectedGroups"_s, this))
    , AddGroupBtn(Button(u"A&dd"_s, u"AddGroupBtn"_s, this))
    , RemoveGroupBtn(Button(u"&Remove"_s, u"RemoveGroupBtn"_s, this))
    , ClearGroupBtn(Button(u"C&lear"_s, u"ClearGroupBtn"_s, this))
    , OKBtn(Button(u"OK"_s, u"OKBtn"_s, this))
    , CancelBtn(Button(u"Cancel"_s, u"CancelBtn"_s, this))
    , FUsers(users)
{
    setObjectName(u"CustomerUserForm"_s);
    setWindowTitle(u"Assign Users/Groups to Customers"_s);
    OKBtn->setDefault(true);

    auto* available = new QLabel(u"A&vailable Groups:"_s, this);
    // The buddy lets the label's mnemonic (Alt+V, Alt+S below) move focus to its list.
    available->setBuddy(AvailableGroups);
    auto* selected = new QLabel(u"&Selected Groups"_s, this);
    selected->setBuddy(SelectedGroups);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* button : {AddGroupBtn, RemoveGroupBtn, ClearGroupBtn})
        middle->addWidget(button);
    middle->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(available, 0, 0);
    lists->addWidget(selected, 0, 2);
    lists->addWidget(AvailableGroups, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(SelectedGroups, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    // The left list always keeps every group, including those already chosen.
    AvailableGroups->addItems(allGroups);
    // FSelected must be filled before ShowSelected draws it.
    FUsers.FillCustomerGroups(FSelected);
    ShowSelected();

    connect(AddGroupBtn, &QPushButton::clicked, this, &TCustomerUserForm::AddGroupBtnClick);
    // A double-click on an available group adds it, the same as the Add button.
    connect(AvailableGroups, &QListWidget::itemDoubleClicked, this,
            &TCustomerUserForm::AddGroupBtnClick);
    connect(RemoveGroupBtn, &QPushButton::clicked, this, &TCustomerUserForm::RemoveGroupBtnClick);
    connect(SelectedGroups, &QListWidget::itemDoubleClicked, this,
            &TCustomerUserForm::RemoveGroupBtnClick);
    connect(ClearGroupBtn, &QPushButton::clicked, this, &TCustomerUserForm::ClearGroupBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TCustomerUserForm::AddGroupBtnClick()
{
    const QString group = Selected(*AvailableGroups);
    // The right-hand list is redrawn only when FUsers reports a change.
    if (!group.isEmpty() && FUsers.AddCustomerGroup(FSelected, group))
        ShowSelected();
}

void TCustomerUserForm::RemoveGroupBtnClick()
{
    const QString group = Selected(*SelectedGroups);
    if (!group.isEmpty() && FUsers.RemoveCustomerGroup(FSelected, group))
        ShowSelected();
}

void TCustomerUserForm::ClearGroupBtnClick()
{
    if (FUsers.ClearCustomerGroups(FSelected))
        ShowSelected();
}

void TCustomerUserForm::ShowSelected()
{
    // Rebuilt whole from FSelected each time; the list's sorting orders it.
    SelectedGroups->clear();
    SelectedGroups->addItems(FSelected);
}
