/*
 * Builds a sortable two-column list of logged-on users and their logon times, and reloads it from
 * TSecurity through RunHandler, so that a failure is shown through FPrompts and becomes false.
 * TSecurity::WhoIsOnDialog calls FillList before showing the form and does not show it when that
 * fails; Refresh calls it again while the form is open.
 */
#include "client/security/WhosOnForm.h"

#include "client/security/DialogControls.h"
#include "client/security/Security.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace DialogControls;

TWhosOnForm::TWhosOnForm(TSecurity& security, TPrompts& prompts, QWidget* owner)
    : QDialog(owner)
    , UserList(Named(new QTreeWidget(this), u"UserList"_s))
    , RefreshBtn(Named(new QPushButton(u"&Refresh"_s, this), u"RefreshBtn"_s))
    , OKBtn(Named(new QPushButton(u"&OK"_s, this), u"OKBtn"_s))
    , FSecurity(security)
    , FPrompts(prompts)
{
    setObjectName(u"WhosOnForm"_s);
    setWindowTitle(u"Who's Logged On"_s);
    BuildUserList();

    // OK is both the default and the cancel button: Enter and Escape close.
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(RefreshBtn, &QPushButton::clicked, this, &TWhosOnForm::RefreshBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RefreshBtn);
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(UserList, 1);
    layout->addLayout(buttons);
}

TWhosOnForm::~TWhosOnForm() = default;

void TWhosOnForm::BuildUserList()
{
    UserList->setColumnCount(2);
    UserList->setHeaderLabels({u"User Name"_s, u"Logon Time"_s});
    UserList->setColumnWidth(0, ColumnWidth);
    UserList->setColumnWidth(1, ColumnWidth);
    UserList->setRootIsDecorated(false);
    // Several rows can be selected at once with Shift and Ctrl.
    UserList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    UserList->setSortingEnabled(true);
    UserList->sortByColumn(0, Qt::AscendingOrder);
    // Wide enough for both 135-pixel columns, the frame on each side and 4 pixels to spare: 270 +
    // 2 × frame + 4.
    UserList->setMinimumWidth(2 * ColumnWidth + 2 * UserList->frameWidth() + 4);
}

bool TWhosOnForm::FillList()
{
    return RunHandler(FPrompts, [this] {
        FSecurity.GetActiveUsers(*UserList);
        // Items get their texts after insertion; sort now rather than on the next event.
        UserList->sortItems(0, Qt::AscendingOrder);
    });
}

void TWhosOnForm::RefreshBtnClick()
{
    // The result is dropped because a failure has already been shown and the form stays open.
    FillList();
}
