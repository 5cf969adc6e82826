#pragma once

#include "client/data/user/UserPrompts.h"

#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;

// The answer to a question box.
enum class TPromptAnswer { Ok, Cancel, Yes, No };

// Every message box, question, input box, file dialog and modal dialog of the client goes
// through this one service: the program shows Qt dialogs, tests script the answers and read
// the texts that were shown. The boxes the records need (IUserPrompts) are its lower part.
class TPrompts : public IUserPrompts {
public:
    // The busy state is the application's override cursor, shown by TBusyCursor.
    void BeginBusy() override;
    void EndBusy() override;

    // Confirmation with OK and Cancel: true for OK.
    virtual bool ConfirmOkCancel(const QString& text) = 0;
    // Confirmation with Yes, No and Cancel.
    virtual TPromptAnswer ConfirmYesNoCancel(const QString& text) = 0;
    // A one-line box; masked for passwords. False when cancelled (text left as it was).
    virtual bool Input(const QString& caption, const QString& label, bool masked,
                       QString* text) = 0;
    // File and folder choices; empty when cancelled.
    virtual QString SaveFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString FolderName(const QString& caption, const QString& folder) = 0;
    virtual QString OpenFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // The system's print dialog, which sets up the printer; false when cancelled.
    virtual bool PrintSetup(QPrinter& printer) = 0;
    // Runs one of our own dialogs modally and gives its result (QDialog::Accepted or
    // Rejected).
    virtual int ShowModal(QDialog& dialog) = 0;
    // Opens a file with the program the desktop associates with it (a spreadsheet in the
    // spreadsheet program); tests only record the name.
    virtual void OpenDocument(const QString& fileName) = 0;
};
