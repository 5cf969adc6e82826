#pragma once

#include "client/data/DBQueryError.h"
#include "client/ui/prompts/Named.h"
#include "client/ui/prompts/Prompts.h"

#include <QString>

#include <QList>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces the account and permission dialogs share.
namespace DialogControls {

// A caption whose accelerator moves the focus to `buddy`.
QLabel* BuddyLabel(const QString& caption, QWidget* buddy);

// Typing (and pasting) accepts only A-Z, a-z, 0-9 and space; anything else is refused.
// These are the characters the server accepts in user and group names.
void AcceptNameCharactersOnly(QLineEdit& edit);

// The row of buttons that accepts or rejects the dialog.
QWidget* DialogButtons(QDialog& dialog, QPushButton* ok, QPushButton* cancel);

// Stacks the parts from top to bottom; the dialog keeps the size they need.
void StackFixed(QDialog& dialog, const QList<QWidget*>& parts);

// Places the dialog in the middle of its owner's screen (the primary one without an owner).
void CentreOnScreen(QWidget& dialog);

// Runs one handler's work. A failure of the server or the connection stops the work and is
// shown with its own text; what was done before it stays done. True when the work finished.
template <typename TWork>
bool RunHandler(TPrompts& prompts, TWork&& work)
{
    try {
        work();
        return true;
    } catch (const TDBError& error) {
        prompts.Error(error.Message());
        return false;
    }
}

} // namespace DialogControls
