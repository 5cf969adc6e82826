/*
 * Builds the pieces the account dialogs share. Each helper creates widgets parented to the dialog
 * or to existing widgets, so Qt's parent ownership deletes them together with the dialog.
 */
#include "client/security/DialogControls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace DialogControls {

QLabel* BuddyLabel(const QString& caption, QWidget* buddy)
{
    // The label joins the buddy's parent, so the buddy must already be parented for the label to
    // appear beside it.
    auto* label = new QLabel(caption, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

void AcceptNameCharactersOnly(QLineEdit& edit)
{
    // Static, so the expression is built once and shared by every validator. The whole text must
    // match, so "Ann 2" is accepted and "Ann-2" is refused.
    static const QRegularExpression nameCharacters(u"[A-Za-z0-9 ]*"_s);
    edit.setValidator(new QRegularExpressionValidator(nameCharacters, &edit));
}

QWidget* DialogButtons(QDialog& dialog, QPushButton* ok, QPushButton* cancel)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    // The button box takes ownership of the buttons, and its roles map them to accept and reject
    // below.
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

void StackFixed(QDialog& dialog, const QList<QWidget*>& parts)
{
    auto* layout = new QVBoxLayout(&dialog);
    for (QWidget* part : parts)
        layout->addWidget(part);
    // SetFixedSize ties the dialog to its layout's size hint and refits it whenever a part is
    // shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CentreOnScreen(QWidget& dialog)
{
    const QWidget* owner = dialog.parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // With no screen available the dialog stays where it is.
    if (!screen)
        return;
    // adjustSize runs first so that frameGeometry holds the final size before it is centred.
    dialog.adjustSize();
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

} // namespace DialogControls
