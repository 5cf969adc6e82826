/*
 * Dialog that lists one customer's saved addresses or references and writes each correction or
 * deletion straight to the server as SQL on the shared query. Selecting an entry copies its text
 * into edItem and records it in FOldText. Typing renames the selected list entry and raises
 * FModified. The pending edit is written when another entry is picked, before a delete, on Close
 * and on Escape. SetPersonID and SetListType must be called before anything is written, because
 * the statements take their table, column and customer id from them.
 */
#include "client/calllogging/ItemEditForm.h"

#include "client/data/DBQuery.h"
#include "client/data/ShownFailure.h"
#include "client/data/SqlQuote.h"
#include "client/ui/prompts/Named.h"
#include "client/ui/prompts/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TItemEditForm::TItemEditForm(TDBQuery& generic, TPrompts& prompts, QWidget* owner)
    : QDialog(owner)
    , FGeneric(generic)
    , FPrompts(prompts)
{
    setObjectName(u"ItemEditForm"_s);
    setWindowTitle(u"Edit Items"_s);
    BuildControls();
    LayOutControls();
}

void TItemEditForm::BuildControls()
{
    edItemList = Named(new QListWidget(this), u"edItemList"_s);
    edItem = Named(new QLineEdit(this), u"edItem"_s);
    btnDelete = Named(new QPushButton(u"Delete"_s, this), u"btnDelete"_s);
    btnClose = Named(new QPushButton(u"Close"_s, this), u"btnClose"_s);

    // Picking goes by the selection, so the entry Qt makes current when the list takes the
    // focus is not picked; moving with the keys selects, as a click does.
    connect(edItemList, &QListWidget::itemSelectionChanged, this,
            [this] { ItemListClick(SelectedRow()); });
    // textChanged also fires when the dialog writes into edItem itself, and ItemChange uses
    // FFilling to ignore those writes.
    connect(edItem, &QLineEdit::textChanged, this, &TItemEditForm::ItemChange);
    connect(btnDelete, &QPushButton::clicked, this, &TItemEditForm::DeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &TItemEditForm::CloseClick);

    // Sets the tab chain as list, item box, Delete, Close.
    setTabOrder(edItemList, edItem);
    setTabOrder(edItem, btnDelete);
    setTabOrder(btnDelete, btnClose);
}

void TItemEditForm::LayOutControls()
{
    auto* listLabel = new QLabel(u"Available Items"_s, this);
    listLabel->setBuddy(edItemList);
    auto* itemLabel = new QLabel(u"Item"_s, this);
    itemLabel->setBuddy(edItem);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);

    auto* dialog = new QVBoxLayout(this);
    dialog->addWidget(listLabel);
    dialog->addWidget(edItemList);
    dialog->addWidget(itemLabel);
    dialog->addWidget(edItem);
    dialog->addLayout(buttons);
}

QStringList TItemEditForm::Items() const
{
    QStringList items;
    for (int row = 0; row < edItemList->count(); ++row)
        items.append(edItemList->item(row)->text());
    return items;
}

void TItemEditForm::SetItems(const QStringList& items)
{
    // Filling the list picks no entry.
    const QSignalBlocker quiet(edItemList);
    // With signals blocked, the clear and the refill call no ItemListClick, so edItem and FOldText
    // keep whatever they held before.
    edItemList->clear();
    edItemList->addItems(items);
    edItemList->setCurrentRow(-1);
}

void TItemEditForm::ItemListClick(int row)
{
    // -1 comes from an emptied selection, and there is nothing to copy into edItem in that case.
    if (row < 0)
        return;
    // The previous edit must be written before FOldText is overwritten, because the update matches
    // on the old text. The dialog moves on to the new entry whatever the save returns.
    if (FModified)
        SavePendingEdit();
    FOldText = edItemList->item(row)->text();
    // Keeps ItemChange from taking this program write for a user edit and marking the entry
    // modified.
    FFilling = true;
    edItem->setText(FOldText);
    FFilling = false;
}

void TItemEditForm::ItemChange(const QString& text)
{
    if (FFilling)
        return;
    // item(-1) returns null, so with nothing selected the typing renames no entry, although
    // FModified is still raised.
    if (QListWidgetItem* picked = edItemList->item(SelectedRow()))
        picked->setText(text);
    FModified = true;
}

bool TItemEditForm::SavePendingEdit()
{
    // The flag is cleared before the statement runs, so an update the server refuses is not tried
    // again on the next pick or on close.
    FModified = false;
    const QString column = ColumnName();
    // The new text comes from edItem, not from the list entry. For an address list, renaming "1
    // High St" to "1 High Street" produces update CustomerAddress set Address=<quoted new text>
    // where customerid=<quoted id> and Address=<quoted old text>.
    return Execute(u"update %1 set %2=%3 where customerid=%4 and %2=%5"_s.arg(
        TableName(), column, QuotedSql(edItem->text()), QuotedSql(FPersonID), QuotedSql(FOldText)));
}

void TItemEditForm::DeleteClick()
{
    // With no selection, item(-1) is null and the delete does nothing.
    QListWidgetItem* current = edItemList->item(SelectedRow());
    if (current == nullptr)
        return;
    const QString text = current->text();
    if (!FPrompts.ConfirmYesNo(u"Are you sure you want to delete '%1'?"_s.arg(text)))
        return;
    // An edit not yet written would leave the server's row under its old text.
    if (FModified && !SavePendingEdit())
        return;
    // The delete matches on the list entry's text, which after a saved edit is the new text; if
    // the server refuses it, the entry stays in the list.
    if (!Execute(u"delete from %1 where customerid=%2 and %3=%4"_s.arg(
            TableName(), QuotedSql(FPersonID), ColumnName(), QuotedSql(text))))
        return;
    // Removing the entry leaves none picked, as before any click.
    const QSignalBlocker quiet(edItemList);
    // takeItem removes the entry and hands ownership of it to the caller, and delete then frees
    // it.
    delete edItemList->takeItem(edItemList->row(current));
    edItemList->setCurrentRow(-1);
}

void TItemEditForm::CloseClick()
{
    // The dialog is accepted whether or not the pending save went through.
    if (FModified)
        SavePendingEdit();
    accept();
}

void TItemEditForm::reject()
{
    if (FModified)
        SavePendingEdit();
    QDialog::reject();
}

int TItemEditForm::SelectedRow() const
{
    const QList<QListWidgetItem*> picked = edItemList->selectedItems();
    // The first selected item counts as the pick; with an empty selection the result is -1.
    return picked.isEmpty() ? -1 : edItemList->row(picked.constFirst());
}

bool TItemEditForm::Execute(const QString& sql)
{
    // The query is closed before it takes new SQL, and ExecSql runs a statement that returns no
    // rows; Guarded reports a failure and turns it into a false result.
    return Guarded(FPrompts, [&] {
        FGeneric.Close();
        FGeneric.SetSql({sql});
        FGeneric.ExecSql();
    });
}

QString TItemEditForm::TableName() const
{
    // ltAddress selects CustomerAddress; any other list type, that is ltReference, selects
    // CustomerReference.
    return FListType == ltAddress ? u"CustomerAddress"_s : u"CustomerReference"_s;
}

QString TItemEditForm::ColumnName() const
{
    return FListType == ltAddress ? u"Address"_s : u"Reference"_s;
}
